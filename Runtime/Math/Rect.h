/*
 * Stores a corner and a size and works out the far edges and the centre on demand, so changing x
 * or y moves the whole rectangle.
 */
#pragma once
// Axis-aligned rectangle given by its corner (x, y) and its size.

template<class T>
class RectT
{
public:
    T x, y, width, height;

    RectT() : x(0), y(0), width(0), height(0) {}
    RectT(T inX, T inY, T inWidth, T inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    T GetXMax() const { return x + width; }
    T GetYMax() const { return y + height; }
    // Integer division drops the half: x = 0 and width = 5 give 2 for RectInt but 2.5 for Rectf.
    T GetCenterX() const { return x + width / 2; }
    T GetCenterY() const { return y + height / 2; }
    // One non-positive size is enough; Contains is then false for ordinary finite values.
    bool IsEmpty() const { return width <= 0 || height <= 0; }

    // Min edges inclusive, max edges exclusive.
    bool Contains(T px, T py) const { return px >= x && px < x + width && py >= y && py < y + height; }

    // Exact comparison without tolerance, so a NaN field makes a rectangle unequal to itself.
    bool operator==(const RectT& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator!=(const RectT& r) const { return !(*this == r); }

    // Stored as "Rectf", version 2.
    static const char* GetTypeString() { return "Rectf"; }
    enum { kTransferVersion = 2 };
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kTransferVersion);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

typedef RectT<float> Rectf;
typedef RectT<int> RectInt;
