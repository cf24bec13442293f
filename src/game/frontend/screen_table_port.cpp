/*
 * Connects two ports to the front end: one places, opens and closes screens, the other makes the
 * radial menu's stick. Neither object keeps state; the front end or the converter is looked up on
 * every call, so a missing one makes the call do nothing or answer false or empty.
 * FrontEndScreenTable_Serve registers both objects and FrontEndScreenTable_Stop withdraws them.
 */
#include "game/frontend/screen_table_port.h"

#include "game/base/ports.h"
#include "game/base/singletons.h"
#include "game/frontend/front_end.h"
#include "game/frontend/stick_widget.h"
#include "game/gui/radial_menu.h"
#include "game/input/cmd_converter.h"

namespace frontend {

namespace {

class ScreenTable final : public base::FrontEndScreensPort {
public:
    // Leaves the port before the object goes, so the port is not left pointing at it.
    ~ScreenTable() override { base::GamePort<base::FrontEndScreensPort>::Clear(this); }
    bool IsPresent() override { return FrontEnd::Current() != nullptr; }
    void PutScreen(int id, v3d_CUtilPtrBase* screen) override {
        FrontEnd* frontEnd = FrontEnd::Current();
        // Null or an object that is not a gui::Screen fails the cast and leaves the table as it
        // was.
        auto* made = dynamic_cast<gui::Screen*>(screen);
        if (frontEnd != nullptr && made != nullptr) frontEnd->SetScreen(id, made);
    }
    bool OpenScreen(int id) override {
        FrontEnd* frontEnd = FrontEnd::Current();
        if (frontEnd == nullptr) return false;
        frontEnd->OpenScreen(id);
        // The answer is read from the stack after the attempt, so a screen that did not get there
        // counts as not opened.
        return frontEnd->IsOnStack(id);
    }
    void CloseScreen(int id) override {
        if (FrontEnd* frontEnd = FrontEnd::Current()) frontEnd->CloseScreen(id);
    }
};

/// The radial menu's centre: the pad window's stick, showing the converter's bindings of the two
/// commands.
class RadialStick final : public gui::RadialStickPort {
public:
    ~RadialStick() override { base::GamePort<gui::RadialStickPort>::Clear(this); }
    v3d_CUtilPtr<gui::Widget> MakeStick(std::string_view axisX, std::string_view axisY) override {
        input::CmdConverter* converter = input::CmdConverter::GetInstance();
        if (converter == nullptr) return {};
        return v3d_CUtilPtr<gui::Widget>(new StickWidget(converter->FindCommandEntry(v3d_CUtilStr(axisX)),
                                                         converter->FindCommandEntry(v3d_CUtilStr(axisY))));
    }
};

}  // namespace

void FrontEndScreenTable_Serve() {
    base::GamePort<base::FrontEndScreensPort>::Set(&base::GameValue<ScreenTable>());
    base::GamePort<gui::RadialStickPort>::Set(&base::GameValue<RadialStick>());
}

void FrontEndScreenTable_Stop() {
    // The lookup may answer null, so stopping when nothing was served does nothing.
    if (ScreenTable* table = base::FindGameValue<ScreenTable>())
        base::GamePort<base::FrontEndScreensPort>::Clear(table);
    if (RadialStick* stick = base::FindGameValue<RadialStick>()) base::GamePort<gui::RadialStickPort>::Clear(stick);
}

}  // namespace frontend
