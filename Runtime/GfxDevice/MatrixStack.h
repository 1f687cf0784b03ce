#pragma once
// A stack of up to 16 matrices for the scripts' push and pop of the device
// matrices. Column-major; the top is the matrix at depth - 1.

#include "Runtime/Math/Matrix4x4.h"

class MatrixStack
{
public:
    enum
    {
        kStackDepth = 16
    };

    MatrixStack() { Reset(); }

    void Reset();
    void Push();               // the new top copies the old one
    void Push(const float* m); // stores m at the top, then grows; the new top keeps its old contents
    void Pop();
    void SetMatrix(const float* m);
    void SetCurrentIdentity();
    void MultMatrix(const float* m); // top = top * m

    const Matrix4x4f& GetMatrix() const { return m_Matrices[m_Depth - 1]; }
    Matrix4x4f& GetMatrix4x4f(int index) { return m_Matrices[index]; }
    int GetDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Matrices[kStackDepth];
    int m_Depth;
};
