#include "platform/fontconfiguration.h"

#include "platform/threadplacement.h"

#ifdef LUMETRA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <system_error>

FontConfigurationReader::FontConfigurationReader()
{
#ifdef LUMETRA_HAVE_FONTCONFIG
    // fontconfig keeps one configuration per process, set once whichever thread loads it first;
    // Qt's font database then calls FcInit itself, which finds it there.
    try {
        thread_ = std::thread([] { FcInit(); });
        // Left where the system puts it, the reading often waits behind the main thread on its
        // processor, or takes it from the main thread, for a few milliseconds of Qt's start
        // while another processor idles.
        KeepOffCallersProcessor(thread_);
    } catch (const std::system_error&) {
        // No thread to spare: Qt reads the configuration itself when it first needs it.
    }
#endif
}

FontConfigurationReader::~FontConfigurationReader()
{
    Wait();
}

void FontConfigurationReader::Wait() noexcept
{
    if (thread_.joinable())
        thread_.join();
}
