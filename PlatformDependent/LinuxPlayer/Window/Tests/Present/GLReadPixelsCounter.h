#pragma once
// Counts the process's glReadPixels calls: this test program defines the entry
// point itself, so every caller linked into it goes through the counter.
int GetGLReadPixelsCalls();
void ResetGLReadPixelsCalls();
