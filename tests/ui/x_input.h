#pragma once
// Real mouse input through the X server: the tests run xdotool, a Unix
// program that Wine starts for them, and the X server turns its synthetic
// device events into the motion, button and wheel events that Wine receives
// like those of a real mouse. Windows screen coordinates equal X root
// coordinates here (no virtual desktop).

#include <string>

namespace x_input {

// Runs "xdotool <arguments>" and waits (pumping this thread's messages) until
// it has ended; false when it could not be started, failed or took longer
// than `timeoutMs`.
bool XdoTool(const std::string& arguments, unsigned timeoutMs = 60000);

bool MoveTo(int screenX, int screenY);
// Button 1 is the left button; 4 and 5 turn the wheel away from and towards
// the user.
bool Click(int button);
bool ButtonDown(int button);
bool ButtonUp(int button);

}  // namespace x_input
