// Where a helper thread that should run beside the calling thread may run.
//
// Linux may place a new thread on the processor of the thread that starts it and leave it queued
// there, or let it take that processor from its starter, while another processor stays idle for
// milliseconds before the balancer moves it. A helper started to work beside the main
// thread (fontconfiguration.h) then delays the very work it was meant to run beside.
#pragma once

#include <thread>

// Lets `helper` run only on the processors the calling thread may use other than the one it runs
// on now. Does nothing when the calling thread may use a single processor, when the system does
// not say, or where threads are not placed this way (anywhere but Linux).
void KeepOffCallersProcessor(std::thread& helper) noexcept;
