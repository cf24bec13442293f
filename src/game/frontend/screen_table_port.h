/// The front end's table of screens as the parts below it see it (`FrontEndScreensPort`,
/// game/base/ports.h): the radial and inventory menus, made by their own actors, place their screens in
/// the process-wide front end's table through it and open and close them on its stack. The front end
/// serves it from its set-up while it is the process-wide one. Main thread only.
#pragma once

/// Serves the port with the process-wide front end.
void FrontEndScreenTable_Serve();
/// Takes the port back; another owner's setting stays.
void FrontEndScreenTable_Stop();
