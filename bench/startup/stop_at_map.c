/* stop_at_map: preloaded into a program (LD_PRELOAD), ends it the moment it asks the X server to
 * map a window, or, with LUMETRA_STOP_AT=paint, the moment it first draws into a window after
 * that, so that a profiler run of the program covers exactly its start up to its map or up to
 * its first paint. Qt maps no window before the top-level one it shows (child widgets draw into
 * their window and have none of their own), so the first map request is the one the start-up
 * benchmark times. Qt's backing store reaches the screen through one of the three drawing
 * requests below (shared memory when the X server offers it); they end the program only after
 * the map, and pass anything drawn before it (a cursor's picture, say) on unchanged.
 * _exit, not exit: nothing of the program's shutdown enters the count. The exit status, 86,
 * tells the caller that the program got as far as it should.
 *
 * With LUMETRA_TIMELINE=1 it also prints, as it ends the program, one line on standard error
 * telling when the start reached each milestone (`bench/startup/timeline` collects them):
 *
 *   timeline connect=C fonts=F map=M paint=P run=R wait=W threads=T
 *
 * Times are milliseconds from this library's initialiser, that is from the moment the dynamic
 * linker has loaded and relocated the program and its libraries (the work before it, the same
 * kind for every Qt program, is in `measure`'s figures only):
 *   connect  Qt's application connects to the X server, its platform plugin loaded;
 *   fonts    Qt lists the system's fonts, the first time a text is measured (-1: not yet);
 *   map      the program asks for its window to be mapped;
 *   paint    its first drawing after that (or the map request, when the program ends there).
 * run and wait are the main thread's time on a processor and waiting for one until then (the
 * kernel's schedstat); threads is how many threads the program started. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

/* fontconfig's, declared as the library declares them, so that its header is not needed. */
typedef struct _FcConfig FcConfig;
typedef struct _FcPattern FcPattern;
typedef struct _FcObjectSet FcObjectSet;
typedef struct _FcFontSet FcFontSet;

static int mapped;

static double start;
static double connected = -1;
static double fontsListed = -1;
static double mapRequested = -1;
static int threads;

static double Now(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6;
}

__attribute__((constructor)) static void Begin(void)
{
    start = Now();
}

/* Ends the program, after the timeline line when one is asked for. */
static void Stop(void)
{
    const char* timeline = getenv("LUMETRA_TIMELINE");
    if (timeline != NULL && strcmp(timeline, "1") == 0) {
        const double stop = Now() - start;
        unsigned long long run = 0, wait = 0;
        FILE* schedstat = fopen("/proc/thread-self/schedstat", "r");
        if (schedstat != NULL) {
            if (fscanf(schedstat, "%llu %llu", &run, &wait) != 2)
                run = wait = 0;
            fclose(schedstat);
        }
        fprintf(stderr,
                "timeline connect=%.1f fonts=%.1f map=%.1f paint=%.1f run=%.1f wait=%.1f "
                "threads=%d\n",
                connected, fontsListed, mapRequested, stop, (double)run / 1e6, (double)wait / 1e6,
                __atomic_load_n(&threads, __ATOMIC_RELAXED));
        fflush(stderr);
    }
    _exit(86);
}

/* The next definition of a function in the search order: its library's own. */
static void* Real(const char* name)
{
    void* function = dlsym(RTLD_NEXT, name);
    if (function == NULL)
        _exit(87);
    return function;
}

xcb_connection_t* xcb_connect(const char* display, int* screen)
{
    if (connected < 0)
        connected = Now() - start;
    xcb_connection_t* (*real)(const char*, int*);
    *(void**)&real = Real("xcb_connect");
    return real(display, screen);
}

FcFontSet* FcFontList(FcConfig* config, FcPattern* pattern, FcObjectSet* objects)
{
    /* The main thread's id is the process's. */
    if (fontsListed < 0 && gettid() == getpid())
        fontsListed = Now() - start;
    FcFontSet* (*real)(FcConfig*, FcPattern*, FcObjectSet*);
    *(void**)&real = Real("FcFontList");
    return real(config, pattern, objects);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*),
                   void* argument)
{
    __atomic_add_fetch(&threads, 1, __ATOMIC_RELAXED);
    int (*real)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    *(void**)&real = Real("pthread_create");
    return real(thread, attributes, run, argument);
}

xcb_void_cookie_t xcb_map_window(xcb_connection_t* c, xcb_window_t window)
{
    if (mapRequested < 0)
        mapRequested = Now() - start;
    const char* stopAt = getenv("LUMETRA_STOP_AT");
    if (stopAt == NULL || strcmp(stopAt, "paint") != 0)
        Stop();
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
        Stop();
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
        Stop();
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
        Stop();
    xcb_void_cookie_t (*real)(xcb_connection_t*, xcb_drawable_t, xcb_gcontext_t, uint16_t, uint16_t,
                              uint16_t, uint16_t, uint16_t, uint16_t, int16_t, int16_t, uint8_t,
                              uint8_t, uint8_t, uint32_t, uint32_t);
    *(void**)&real = Real("xcb_shm_put_image");
    return real(c, drawable, gc, totalWidth, totalHeight, srcX, srcY, srcWidth, srcHeight, dstX,
                dstY, depth, format, sendEvent, segment, offset);
}
