/* Starts a program on the X display and reports how long it takes until a
 * region of the screen shows a bright pixel (the program's picture is on
 * screen), then how often the program's threads wake while it sits idle.
 *
 *   screen_watch X Y W H IDLE_SECONDS PROGRAM [ARGS...]
 *
 * Prints one line: "on-screen-ms N wakeups M" (M: voluntary and involuntary
 * context switches of all its threads over IDLE_SECONDS, from one second
 * after the picture showed). The program is ended with SIGTERM. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

static int Bright(XImage* image) {
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r + g + b > 300) return 1;
        }
    return 0;
}

/* Context switches of every thread of `pid` so far. */
static long Switches(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR* tasks = opendir(path);
    if (!tasks) return -1;
    long total = 0;
    struct dirent* entry;
    while ((entry = readdir(tasks)) != NULL) {
        if (entry->d_name[0] == '.') continue;
        char status[128];
        snprintf(status, sizeof status, "/proc/%d/task/%.20s/status", (int)pid, entry->d_name);
        FILE* file = fopen(status, "r");
        if (!file) continue;
        char line[256];
        long value;
        while (fgets(line, sizeof line, file))
            if (sscanf(line, "voluntary_ctxt_switches: %ld", &value) == 1 ||
                sscanf(line, "nonvoluntary_ctxt_switches: %ld", &value) == 1)
                total += value;
        fclose(file);
    }
    closedir(tasks);
    return total;
}

int main(int argc, char** argv) {
    if (argc < 7) {
        fprintf(stderr, "usage: %s X Y W H IDLE_SECONDS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]), w = atoi(argv[3]), h = atoi(argv[4]);
    const int idle = atoi(argv[5]);
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const double start = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[6], argv + 6);
        _exit(127);
    }
    double shown = -1;
    while (Now() - start < 20000) {
        XImage* image = XGetImage(display, root, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
        if (image) {
            const int bright = Bright(image);
            XDestroyImage(image);
            if (bright) {
                shown = Now() - start;
                break;
            }
        }
        if (waitpid(pid, NULL, WNOHANG) == pid) break;
    }
    long wakeups = -1;
    if (shown >= 0) {
        sleep(1);
        const long before = Switches(pid);
        sleep((unsigned)idle);
        const long after = Switches(pid);
        if (before >= 0 && after >= 0) wakeups = after - before;
    }
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
    XCloseDisplay(display);
    if (shown < 0) {
        fprintf(stderr, "%s showed nothing in the region\n", argv[6]);
        return 1;
    }
    printf("on-screen-ms %.1f wakeups %ld\n", shown, wakeups);
    return 0;
}
