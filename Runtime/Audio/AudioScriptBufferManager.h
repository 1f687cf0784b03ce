#pragma once
// The float arrays that script sample callbacks fill: a PCM array for
// generated clips and a filter array for script filters. The managed arrays
// over them come with the script filters; here they are plain buffers.

#include <vector>

class AudioScriptBufferManager
{
public:
    AudioScriptBufferManager(unsigned pcmLength, unsigned filterLength) : m_PCM(pcmLength), m_Filter(filterLength) {}
    std::vector<float>& GetPCMBuffer() { return m_PCM; }
    std::vector<float>& GetFilterBuffer() { return m_Filter; }

private:
    std::vector<float> m_PCM;
    std::vector<float> m_Filter;
};
