// Classes whose overrides live in another file, so the compiler cannot
// devirtualise the baseline loop and the comparison stays fair.
#pragma once

#include <memory>

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};

std::unique_ptr<PlainBase> MakePlain();
