/// The front end's table of screens as the parts below it see it (`FrontEndScreensPort`,
/// game/base/ports.h): the radial and inventory menus, made by their own actors, place their screens in
/// the process-wide front end's table through it and open and close them on its stack. The front end
/// serves it from its set-up while it is the process-wide one, and with it the radial menu's stick
/// (`RadialStickPort`, game/gui/radial_menu.h), the pad window's stick widget. Main thread only.
#pragma once

namespace frontend {

/// Serves the ports with the process-wide front end and the stick widget.
void FrontEndScreenTable_Serve();
/// Takes the ports back; another owner's setting stays.
void FrontEndScreenTable_Stop();

}  // namespace frontend
