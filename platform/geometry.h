#pragma once
// Geometry shared by the document model and the canvas, free of any toolkit type.

// A rectangle whose right and bottom edges lie just outside it, as the stored layouts compute them.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    // Saturated at the 32-bit limits for rectangles spanning more than that.
    int Width() const { return Span(Left, Right); }
    int Height() const { return Span(Top, Bottom); }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TRect&) const = default;

private:
    static int Span(int from, int to)
    {
        const long long span = static_cast<long long>(to) - from;
        return span > 2147483647LL ? 2147483647 : (span < -2147483647LL - 1 ? -2147483647 - 1 : static_cast<int>(span));
    }
};
