/// What the front end's screens share: the interface texts by number, the pointer requests and areas
/// they write every frame, and the interface texts that are used as formats.
///
/// The pointer helpers do nothing without a pointer actor. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "game/gui/widget.h"

namespace frontend {

/// Interface text n (0 to 191) through the game's text port; empty without texts or for another number.
std::string GuiText(int number);

/// Asks for the pointer this frame.
void ShowPointer();
/// Keeps the pointer inside the rectangle, in virtual-screen units (area mode 0).
void LimitPointer(float left, float top, float right, float bottom);
/// Keeps the pointer inside the widget's screen rectangle.
void LimitPointerTo(gui::Widget& widget);
/// Tells the pointer actor that the keyboard or pad moved the focus.
void PointerHiddenByNavigation();

/// An interface text that holds a format: the first "%s" (or, with a number, the first "%d") replaced by
/// the argument, "%%" turned into "%", anything else copied as it stands, so a stray "%" in the text
/// file can neither read arguments that are not there nor cut the text. At most `limit` bytes.
std::string FormatGuiText(std::string_view format, std::string_view text, std::size_t limit = 255);
std::string FormatGuiNumber(std::string_view format, int number, std::size_t limit = 255);

}  // namespace frontend
