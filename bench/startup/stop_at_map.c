/* stop_at_map: preloaded into a program (LD_PRELOAD), ends it the moment it asks the X server to
 * map a window, so that a profiler run of the program covers exactly its start up to its map.
 * Qt maps no window before the top-level one it shows (child widgets draw into their window
 * and have none of their own), so the first request is the one the start-up benchmark times.
 * _exit, not exit: nothing of the program's shutdown enters the count. The exit status, 86,
 * tells the caller that the program got as far as its map. */
#include <stdint.h>
#include <unistd.h>
#include <xcb/xcb.h>

xcb_void_cookie_t xcb_map_window(xcb_connection_t* connection, xcb_window_t window)
{
    (void)connection;
    (void)window;
    _exit(86);
}
