#pragma once
// The audio counters the profiler reads, in the profiler's order.

struct AudioStats
{
    int totalSources;          // "Total Sources"
    int playingSources;        // "Playing Sources"
    int pausedSources;         // "Paused Sources"
    int audioClipCount;        // "Audio Clip Count"
    int playingVoices;         // "Playing Voices"
    int totalAudioCPU;         // "Total Audio CPU", percent x 10
    int dspCPU;                // "DSP CPU"
    int streamCPU;             // "Streaming CPU"
    int otherCPU;              // "Other CPU"
    int totalAudioMemory;      // "Total Audio Memory"
    int streamingMemory;       // "Streaming Sound Memory"
    int sampleMemory;          // "Sample Sound Memory"
    int voiceMemory;           // "Voice Memory"
    int dspMemory;             // "DSP Memory"
    int extraDSPBufferMemory;  // "Extra DSP Buffer Memory"
    int codecMemory;           // "Codec Memory"
    int recordMemory;          // "Recording Memory"
    int reverbMemory;          // "Reverb Memory"
    int otherAudioBuffers;     // "Other Audio Buffers"
    int otherMemory;           // "Other Memory"
};
