/*
 * Copies the calling thread's affinity mask, removes the processor it is on and gives the rest to
 * the helper.
 */
#include "platform/threadplacement.h"

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

void KeepOffCallersProcessor(std::thread& helper) noexcept
{
#ifdef __linux__
    if (!helper.joinable())
        return;
    cpu_set_t processors;
    CPU_ZERO(&processors);
    const int current = sched_getcpu();
    // A failed sched_getcpu() gives -1, which must not reach the unsigned cast below.
    if (current < 0 || current >= CPU_SETSIZE ||
        pthread_getaffinity_np(pthread_self(), sizeof processors, &processors) != 0)
        return;
    const auto processor = static_cast<std::size_t>(current);
    // From {2, 5} with the caller on 2 the helper gets {5}; {2} alone would leave an empty mask.
    if (!CPU_ISSET(processor, &processors) || CPU_COUNT(&processors) < 2)
        return;
    CPU_CLR(processor, &processors);
    // A refusal (the thread has already ended, say) leaves it where the system put it.
    (void)pthread_setaffinity_np(helper.native_handle(), sizeof processors, &processors);
#else
    (void)helper;
#endif
}
