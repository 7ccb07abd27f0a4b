/* mapwait: starts a program and prints how long it took until its window was mapped, and the
 * program's peak resident memory, then ends it.
 *
 *   mapwait [-h hold-seconds] [-t timeout-seconds] program [arguments...]
 *
 * Prints one line, "<microseconds from fork to map> <peak resident KiB> <microseconds the
 * program spent on a CPU until the map> <microseconds from fork to the first drawing into the
 * window, or -1 when none came within the hold time>", and exits 0; exits 1 when the program
 * ends or times out before mapping a window, 2 on a usage or X error.
 *
 * The clock stops at the X server's MapNotify, not at a poll: the root window's
 * SubstructureNotify reports every top-level window created, reparented, mapped and destroyed.
 * A window is the program's when its _NET_WM_PID is the child's. Under a reparenting window
 * manager (openbox) the program's window becomes viewable when the manager maps the frame it
 * was put in, so the clock stops at whichever comes first of: a top-level window of the
 * program mapped (no window manager), or the frame holding one mapped. The damage extension
 * reports the first drawing into the program's window, its first paint. After the map the
 * program is left running for the hold time (default 0.5 s, so its first paint counts towards
 * the memory figure), then sent SIGTERM; the peak is the kernel's ru_maxrss from wait4(). The
 * tool then waits for the window manager to destroy the frame, so the next start finds the
 * screen as this one did. */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

static xcb_connection_t* connection;
static xcb_window_t root;
static xcb_atom_t pidAtom;
static pid_t child;
static uint8_t damageNotify; /* the event code of the damage extension's DamageNotify */

static double Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void Fail(int code, const char* message)
{
    fprintf(stderr, "mapwait: %s\n", message);
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, NULL, 0);
    }
    exit(code);
}

static xcb_atom_t InternAtom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, (uint16_t)strlen(name), name), NULL);
    if (reply == NULL)
        Fail(2, "cannot intern an atom");
    const xcb_atom_t atom = reply->atom;
    free(reply);
    return atom;
}

/* The process id a window declares, or -1 (also for a window already gone). */
static long WindowPid(xcb_window_t window)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
        NULL);
    long pid = -1;
    if (reply != NULL && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        pid = (long)*(uint32_t*)xcb_get_property_value(reply);
    free(reply);
    return pid;
}

/* The root's child that holds window (window itself when it is one), or XCB_NONE. */
static xcb_window_t TopLevelOf(xcb_window_t window)
{
    for (;;) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), NULL);
        if (tree == NULL)
            return XCB_NONE;
        const xcb_window_t parent = tree->parent;
        free(tree);
        if (parent == root)
            return window;
        if (parent == XCB_NONE)
            return XCB_NONE;
        window = parent;
    }
}

/* Asks the X server to report the first drawing into window. */
static void WatchDrawing(xcb_window_t window)
{
    xcb_damage_create(connection, xcb_generate_id(connection), window,
                      XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    xcb_flush(connection);
}

/* Nanoseconds the program's threads have spent on a CPU so far (the kernel's schedstat), or -1.
 * Unlike the wall time, this hardly depends on what else the machine is doing. */
static long long ChildCpuNs(void)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%ld/task", (long)child);
    DIR* tasks = opendir(path);
    if (tasks == NULL)
        return -1;
    long long total = 0;
    const struct dirent* task;
    while ((task = readdir(tasks)) != NULL) {
        if (task->d_name[0] == '.')
            continue;
        char file[sizeof path + sizeof task->d_name + 16];
        snprintf(file, sizeof file, "%s/%s/schedstat", path, task->d_name);
        FILE* stat = fopen(file, "r");
        long long ns = 0;
        if (stat != NULL && fscanf(stat, "%lld", &ns) == 1)
            total += ns;
        if (stat != NULL)
            fclose(stat);
    }
    closedir(tasks);
    return total;
}

/* Waits up to deadline (a Now() value) for the next X event; NULL on timeout. */
static xcb_generic_event_t* NextEvent(double deadline)
{
    for (;;) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (event != NULL)
            return event;
        if (xcb_connection_has_error(connection))
            Fail(2, "lost the X connection");
        const double left = deadline - Now();
        if (left <= 0)
            return NULL;
        struct pollfd fd = {xcb_get_file_descriptor(connection), POLLIN, 0};
        const int waitMs = left > 0.05 ? 50 : (int)(left * 1000) + 1;
        poll(&fd, 1, waitMs);
        if (child > 0 && waitpid(child, NULL, WNOHANG) == child) {
            child = 0;
            Fail(1, "the program ended before mapping a window");
        }
    }
}

static double Seconds(const char* text)
{
    char* end = NULL;
    errno = 0;
    const double value = strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || value < 0)
        Fail(2, "a time must be a non-negative number of seconds");
    return value;
}

int main(int argc, char** argv)
{
    double hold = 0.5;
    double timeout = 30;
    int option;
    while ((option = getopt(argc, argv, "+h:t:")) != -1) {
        if (option == 'h')
            hold = Seconds(optarg);
        else if (option == 't')
            timeout = Seconds(optarg);
        else
            Fail(2, "usage: mapwait [-h hold-seconds] [-t timeout-seconds] program [args...]");
    }
    if (optind >= argc)
        Fail(2, "usage: mapwait [-h hold-seconds] [-t timeout-seconds] program [args...]");

    int screenNumber = 0;
    connection = xcb_connect(NULL, &screenNumber);
    if (xcb_connection_has_error(connection))
        Fail(2, "cannot open the display");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    root = screens.data->root;
    pidAtom = InternAtom("_NET_WM_PID");
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
    if (damage == NULL || !damage->present)
        Fail(2, "the X server has no damage extension");
    damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
    free(xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, 0), NULL));
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root,
                                                                       XCB_CW_EVENT_MASK, &mask));

    const double start = Now();
    child = fork();
    if (child < 0)
        Fail(2, "cannot fork");
    if (child == 0) {
        /* This tool's output is its one result line; the program's own goes nowhere. */
        const int nothing = open("/dev/null", O_WRONLY);
        if (nothing >= 0)
            dup2(nothing, STDOUT_FILENO);
        close(xcb_get_file_descriptor(connection));
        execvp(argv[optind], argv + optind);
        fprintf(stderr, "mapwait: cannot run %s: %s\n", argv[optind], strerror(errno));
        _exit(127);
    }

    /* The frame (or the program's own top-level window) that must be mapped. */
    xcb_window_t topLevel = XCB_NONE;
    int watching = 0;
    double mapped = 0;
    double painted = 0;
    long long cpuNs = -1;
    while (mapped == 0 || painted == 0) {
        xcb_generic_event_t* event = NextEvent(mapped == 0 ? start + timeout : mapped + hold);
        if (event == NULL && mapped == 0)
            Fail(1, "the program mapped no window in time");
        if (event == NULL)
            break; /* nothing drawn within the hold time */
        const int type = event->response_type & 0x7f;
        if (type == XCB_REPARENT_NOTIFY) {
            const xcb_reparent_notify_event_t* e = (xcb_reparent_notify_event_t*)event;
            if (mapped == 0 && e->parent != root && WindowPid(e->window) == child) {
                topLevel = TopLevelOf(e->parent);
                WatchDrawing(e->window);
                watching = 1;
            }
        } else if (type == XCB_MAP_NOTIFY) {
            const xcb_map_notify_event_t* e = (xcb_map_notify_event_t*)event;
            if (mapped == 0 && e->event == root &&
                (e->window == topLevel || WindowPid(e->window) == child)) {
                mapped = Now();
                cpuNs = ChildCpuNs();
                topLevel = e->window;
                /* Without a window manager nothing was reparented: watch the window itself, a
                 * little late, though it is drawn only once it is exposed after this map. */
                if (!watching)
                    WatchDrawing(e->window);
            }
        } else if (type == damageNotify) {
            /* The server cannot draw into an unmapped window: this comes after the map. */
            if (painted == 0)
                painted = Now();
        }
        free(event);
    }

    const double wake = mapped + hold;
    if (Now() < wake)
        usleep((useconds_t)((wake - Now()) * 1e6));
    kill(child, SIGTERM);
    struct rusage usage;
    if (wait4(child, NULL, 0, &usage) != child)
        Fail(2, "cannot wait for the program");
    child = 0;

    /* Let the window manager take the frame away before the next start. */
    const double gone = Now() + 5;
    for (;;) {
        xcb_generic_event_t* event = NextEvent(gone);
        if (event == NULL)
            break;
        const int type = event->response_type & 0x7f;
        const int done =
            type == XCB_DESTROY_NOTIFY && ((xcb_destroy_notify_event_t*)event)->window == topLevel;
        free(event);
        if (done)
            break;
    }
    xcb_disconnect(connection);

    printf("%.0f %ld %lld %.0f\n", (mapped - start) * 1e6, usage.ru_maxrss, cpuNs / 1000,
           painted > 0 ? (painted - start) * 1e6 : -1.0);
    return 0;
}
