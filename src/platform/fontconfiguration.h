// Reads the system's font configuration on a second thread while the program starts.
//
// On systems whose fonts are found through fontconfig (Linux and the other Unix desktops),
// reading its configuration files and font caches is the largest single piece of a window's
// start-up, about a quarter of the work to its first paint, and nothing needs it before the first
// control measures its text. Read beside the application object's own start (loading its
// platform, connecting to the display and waiting for its answers), it is ready, or nearly, when
// Qt asks for it, and Qt then finds it loaded. It reads on another processor than the main
// thread's where the program may use more than one (threadplacement.h). Elsewhere this does
// nothing.
#pragma once

#include <thread>

class FontConfigurationReader
{
public:
    // Starts reading at once.
    FontConfigurationReader();
    // Waits for the reading to end.
    ~FontConfigurationReader();

    FontConfigurationReader(const FontConfigurationReader&) = delete;
    FontConfigurationReader& operator=(const FontConfigurationReader&) = delete;

    // Waits for the reading to end; call it before the first text is measured, so that Qt does
    // not read the configuration a second time beside this one. Later calls return at once.
    void Wait() noexcept;

private:
    std::thread thread_;
};
