#pragma once
// The GL headers with the extension prototypes as types only: every call past
// GL 1.x goes through a TOVIXGL_ pointer (GLExtensions.h), never a linked symbol.
#include <GL/gl.h>
#include <GL/glext.h>
