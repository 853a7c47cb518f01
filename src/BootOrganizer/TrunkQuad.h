#pragma once

// One face of a trunk volume: four indices into the volume's vertices, in
// order around the face; -1 until set.
class TrunkQuad {
public:
    TrunkQuad() = default;
    TrunkQuad(int a_, int b_, int c_, int d_)
        : a(a_)
        , b(b_)
        , c(c_)
        , d(d_)
    {
    }

    // 0 gives a, 1 gives b, 2 gives c and any other index d.
    int operator[](int i) const { return i == 0 ? a : (i == 1 ? b : (i == 2 ? c : d)); }

    int a { -1 };
    int b { -1 };
    int c { -1 };
    int d { -1 };
};
