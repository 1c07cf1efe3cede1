#pragma once
// The one end of the program that sends no aboutToQuit: when the
// connection to the X server breaks (a logout, a dropped ssh -X or VNC
// session), Qt's platform plugin says so in a warning and calls exit() at
// once, from inside the event loop. Work that must not be lost then is done
// when that warning comes, while every window and object is still there;
// an exit handler would run after some of Qt's own objects have gone.
#include <functional>

class QObject;

namespace kv {

// Runs `last` on the window's thread when the connection to the display
// breaks, just before the program ends, as long as `context` lives.
void whenDisplayLost(QObject *context, std::function<void()> last);

} // namespace kv
