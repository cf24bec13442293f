#include "game/frontend/screen_table_port.h"

#include "game/base/ports.h"
#include "game/base/singletons.h"
#include "game/frontend/front_end.h"

namespace {

class ScreenTable final : public FrontEndScreensPort {
public:
    bool IsPresent() override { return FrontEnd::Current() != nullptr; }
    void PutScreen(int id, v3d_CUtilPtrBase* screen) override {
        FrontEnd* frontEnd = FrontEnd::Current();
        auto* made = dynamic_cast<gui::Screen*>(screen);
        if (frontEnd != nullptr && made != nullptr) frontEnd->SetScreen(id, made);
    }
    bool OpenScreen(int id) override {
        FrontEnd* frontEnd = FrontEnd::Current();
        if (frontEnd == nullptr) return false;
        frontEnd->OpenScreen(id);
        return frontEnd->IsOnStack(id);
    }
    void CloseScreen(int id) override {
        if (FrontEnd* frontEnd = FrontEnd::Current()) frontEnd->CloseScreen(id);
    }
};

}  // namespace

void FrontEndScreenTable_Serve() {
    GamePort<FrontEndScreensPort>::Set(&GameValue<ScreenTable>());
}

void FrontEndScreenTable_Stop() {
    if (ScreenTable* table = FindGameValue<ScreenTable>()) GamePort<FrontEndScreensPort>::Clear(table);
}
