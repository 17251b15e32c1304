#include "core/FramePass.h"

FramePassObserver* framePassObserver = nullptr;
