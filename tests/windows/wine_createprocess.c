/* Shows a fault of wine's CreateProcessW with nothing of ours in it: the program starts itself
 * (as a child that returns at once) many times and counts the starts that fail. Under wine 8 on
 * Debian 12 about one start in 2000 to 3000 fails with ERROR_INTERNAL_ERROR (1359); on Windows
 * none does. The test helpers that start programs under wine start again on that error alone.
 *
 *   x86_64-w64-mingw32-gcc -O2 -municode -o wine_createprocess.exe wine_createprocess.c
 *   WINEDEBUG=-all wine64 ./wine_createprocess.exe 5000
 */
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc > 1 && wcscmp(argv[1], L"child") == 0)
        return 0;
    const int starts = argc > 1 ? _wtoi(argv[1]) : 3000;
    wchar_t self[MAX_PATH];
    if (GetModuleFileNameW(NULL, self, MAX_PATH) == 0)
        return 2;
    int failed = 0;
    for (int i = 0; i < starts; ++i) {
        wchar_t line[MAX_PATH + 16];
        swprintf(line, MAX_PATH + 16, L"\"%ls\" child", self);
        STARTUPINFOW startup;
        ZeroMemory(&startup, sizeof startup);
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child;
        if (!CreateProcessW(self, line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &child)) {
            ++failed;
            printf("start %d failed: error %lu\n", i + 1, GetLastError());
            continue;
        }
        WaitForSingleObject(child.hProcess, INFINITE);
        CloseHandle(child.hProcess);
        CloseHandle(child.hThread);
    }
    printf("%d of %d starts failed\n", failed, starts);
    return failed != 0;
}
