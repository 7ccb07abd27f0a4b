/* Changes the user's decimal and thousands separators the way the regional settings dialog
 * does: writes them into the user's locale settings, then tells every top-level window with
 * WM_SETTINGCHANGE ("intl"). The end-to-end check under wine uses it to show that a running
 * lumetra-cfop.exe reads the separators again.
 *
 *   change_separators.exe DECIMAL THOUSANDS
 */
#include <stdio.h>
#include <windows.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fputs("usage: change_separators DECIMAL THOUSANDS\n", stderr);
        return 2;
    }
    if (!SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, argv[1]) ||
        !SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, argv[2])) {
        fprintf(stderr, "SetLocaleInfoA failed: error %lu\n", GetLastError());
        return 1;
    }
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, (LPARAM) "intl",
                             SMTO_ABORTIFHUNG, 5000, &ignored)) {
        fprintf(stderr, "WM_SETTINGCHANGE was not delivered: error %lu\n", GetLastError());
        return 1;
    }
    return 0;
}
