/// The free-space screen (screen 12): warns that the disk holds too little room for saving and offers
/// to go on without saving ("continue") or to quit ("free").
///
/// "continue" switches saving off on the save-game manager, resumes the request that the disk check
/// held back (or closes the top screen when none was held) and switches this screen off for the rest
/// of the run. Main thread only.
#pragma once

#include <string_view>

#include "game/frontend/choice_box.h"

namespace frontend {

class FreeSpaceScreen final : public ChoiceBox {
public:
    FreeSpaceScreen();

    bool OnCommand(std::string_view command, int value) override;
    void RefreshTexts() override;
    void Tick(float frameTime) override;
    bool Open() override;
    void Close() override;
};

}  // namespace frontend
