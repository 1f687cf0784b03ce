/*
 * m_Depth counts the matrices in use and stays between 1 and kStackDepth, so a top at m_Depth - 1
 * exists at all times: a push at 16 or a pop at 1 logs an error and changes nothing.
 */
#include "Runtime/GfxDevice/MatrixStack.h"

#include "Runtime/Utilities/LogAssert.h"

void MatrixStack::Reset()
{
    m_Depth = 1;
    m_Matrices[0].SetIdentity();
}

void MatrixStack::Push()
{
    if (m_Depth >= kStackDepth)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    m_Matrices[m_Depth] = m_Matrices[m_Depth - 1];
    ++m_Depth;
}

void MatrixStack::Push(const float* m)
{
    if (m_Depth >= kStackDepth)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    m_Matrices[m_Depth - 1] = Matrix4x4f(m);
    ++m_Depth;
}

void MatrixStack::Pop()
{
    if (m_Depth <= 1)
    {
        ErrorString("Matrix stack empty");
        return;
    }
    --m_Depth;
}

void MatrixStack::SetMatrix(const float* m)
{
    m_Matrices[m_Depth - 1] = Matrix4x4f(m);
}

void MatrixStack::SetCurrentIdentity()
{
    m_Matrices[m_Depth - 1].SetIdentity();
}

void MatrixStack::MultMatrix(const float* m)
{
    const Matrix4x4f rhs(m);
    Matrix4x4f result;
    // The product is built apart from the stack, because the top is still being read as its left
    // operand.
    MultiplyMatrices4x4(&m_Matrices[m_Depth - 1], &rhs, &result);
    m_Matrices[m_Depth - 1] = result;
}
