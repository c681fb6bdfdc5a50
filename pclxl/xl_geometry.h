#pragma once

// Points and boxes as the operator functions take them; T is the wire type
// of their values (int16_t, uint16_t, int32_t or real, sent as a float).

#include "framework/core/real.h"

template <class T>
struct XLPoint {
    T x;
    T y;
};

template <class T>
struct XLBox {
    T left;
    T top;
    T right;
    T bottom;
};
