// Deprecated forwarding header: include "lumetra/nfe/note.h" (<lumetra/nfe/note.h>)
// instead. The old path nfe/note.h keeps working for one release, then goes.
#pragma once

#include "lumetra/nfe/note.h"
