#pragma once

#include "core/engine/powerOff.h"

// Records power-off requests instead of switching anything off.
class FakePowerOff final : public PowerOff {
public:
    int requests = 0;
    void powerOff() override { ++requests; }
};
