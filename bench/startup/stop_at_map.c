/* stop_at_map: preloaded into a program (LD_PRELOAD), ends it the moment it asks the X server to
 * map a window, or, with LUMETRA_STOP_AT=paint, the moment it first draws into a window after
 * that, so that a profiler run of the program covers exactly its start up to its map or up to
 * its first paint. Qt maps no window before the top-level one it shows (child widgets draw into
 * their window and have none of their own), so the first map request is the one the start-up
 * benchmark times. Qt's backing store reaches the screen through one of the three drawing
 * requests below (shared memory when the X server offers it); they end the program only after
 * the map, and pass anything drawn before it (a cursor's picture, say) on unchanged.
 * _exit, not exit: nothing of the program's shutdown enters the count. The exit status, 86,
 * tells the caller that the program got as far as it should. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <xcb/xcb.h>

static int mapped;

/* The next definition of a function in the search order: the X library's own. */
static void* Real(const char* name)
{
    void* function = dlsym(RTLD_NEXT, name);
    if (function == NULL)
        _exit(87);
    return function;
}

xcb_void_cookie_t xcb_map_window(xcb_connection_t* c, xcb_window_t window)
{
    const char* stopAt = getenv("LUMETRA_STOP_AT");
    if (stopAt == NULL || strcmp(stopAt, "paint") != 0)
        _exit(86);
    mapped = 1;
    xcb_void_cookie_t (*real)(xcb_connection_t*, xcb_window_t);
    *(void**)&real = Real("xcb_map_window");
    return real(c, window);
}

xcb_void_cookie_t xcb_copy_area(xcb_connection_t* c, xcb_drawable_t src, xcb_drawable_t dst,
                                xcb_gcontext_t gc, int16_t srcX, int16_t srcY, int16_t dstX,
                                int16_t dstY, uint16_t width, uint16_t height)
{
    if (mapped)
        _exit(86);
    xcb_void_cookie_t (*real)(xcb_connection_t*, xcb_drawable_t, xcb_drawable_t, xcb_gcontext_t,
                              int16_t, int16_t, int16_t, int16_t, uint16_t, uint16_t);
    *(void**)&real = Real("xcb_copy_area");
    return real(c, src, dst, gc, srcX, srcY, dstX, dstY, width, height);
}

xcb_void_cookie_t xcb_put_image(xcb_connection_t* c, uint8_t format, xcb_drawable_t drawable,
                                xcb_gcontext_t gc, uint16_t width, uint16_t height, int16_t dstX,
                                int16_t dstY, uint8_t leftPad, uint8_t depth, uint32_t length,
                                const uint8_t* data)
{
    if (mapped)
        _exit(86);
    xcb_void_cookie_t (*real)(xcb_connection_t*, uint8_t, xcb_drawable_t, xcb_gcontext_t, uint16_t,
                              uint16_t, int16_t, int16_t, uint8_t, uint8_t, uint32_t,
                              const uint8_t*);
    *(void**)&real = Real("xcb_put_image");
    return real(c, format, drawable, gc, width, height, dstX, dstY, leftPad, depth, length, data);
}

/* Declared here as libxcb-shm declares it, so that its development header is not needed. */
xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t* c, xcb_drawable_t drawable, xcb_gcontext_t gc,
                                    uint16_t totalWidth, uint16_t totalHeight, uint16_t srcX,
                                    uint16_t srcY, uint16_t srcWidth, uint16_t srcHeight,
                                    int16_t dstX, int16_t dstY, uint8_t depth, uint8_t format,
                                    uint8_t sendEvent, uint32_t segment, uint32_t offset)
{
    if (mapped)
        _exit(86);
    xcb_void_cookie_t (*real)(xcb_connection_t*, xcb_drawable_t, xcb_gcontext_t, uint16_t, uint16_t,
                              uint16_t, uint16_t, uint16_t, uint16_t, int16_t, int16_t, uint8_t,
                              uint8_t, uint8_t, uint32_t, uint32_t);
    *(void**)&real = Real("xcb_shm_put_image");
    return real(c, drawable, gc, totalWidth, totalHeight, srcX, srcY, srcWidth, srcHeight, dstX,
                dstY, depth, format, sendEvent, segment, offset);
}
