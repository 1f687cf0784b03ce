#pragma once
// The status word every navigation mesh operation answers with: the kind in
// the top byte (failure, success, in progress), details in the low 24 bits.
// The navigation core never logs; callers read this word.

typedef unsigned int dtStatus;

static const dtStatus kDtStatusFailure = 0x80000000u;
static const dtStatus kDtStatusSuccess = 0x40000000u;
static const dtStatus kDtStatusInProgress = 0x20000000u;

static const dtStatus kDtStatusDetailMask = 0x00ffffffu;
static const dtStatus kDtStatusWrongMagic = 1u << 0;     // tile data or set of another kind
static const dtStatus kDtStatusWrongVersion = 1u << 1;   // tile data or set of another version
static const dtStatus kDtStatusOutOfMemory = 1u << 2;    // an allocation or a free slot was missing
static const dtStatus kDtStatusInvalidParam = 1u << 3;   // a bad argument or damaged data
static const dtStatus kDtStatusBufferTooSmall = 1u << 4; // a result was cut to the caller's capacity
static const dtStatus kDtStatusOutOfNodes = 1u << 5;     // the search node pool ran full
static const dtStatus kDtStatusPartialResult = 1u << 6;  // the end was not reached
static const dtStatus kDtStatusAlreadyOccupied = 1u << 7; // a tile already held the slot or the cell and layer

// Callers test the sign of the word for failure.
inline bool dtStatusFailed(dtStatus status) { return (status & kDtStatusFailure) != 0; }
inline bool dtStatusSucceed(dtStatus status) { return (status & kDtStatusSuccess) != 0; }
inline bool dtStatusInProgress(dtStatus status) { return (status & kDtStatusInProgress) != 0; }
inline bool dtStatusDetail(dtStatus status, dtStatus detail) { return (status & detail) != 0; }
