#pragma once
// The two flag words every transfer carries. Instruction flags say what a
// whole transfer is for; meta flags travel with each field visit and are
// stored in type trees, so their values are part of the stored format.

enum TransferInstructionFlags
{
    kNoTransferInstructionFlags = 0,
    // References are stored as file-local identifier pairs and converted
    // through the persistent manager.
    kReadWriteFromSerializedFile = 1 << 0,
    // Fields with kDebugPropertyMask are left unnumbered in type trees.
    kIgnoreDebugPropertiesForIndex = 1 << 5,
    kWorkaroundOlderEngineVersion = 1 << 7,
    kSerializedFromFile = 1 << 8,
    kSwapEndianess = 1 << 9,
    kBuildCurrentTypeTree = 1 << 13,
    // Copy mode: hierarchy links (component list, game-object link) are left out.
    kCopySerialized = 1 << 14,
    kThreadedSerialization = 1 << 23,
    kIsBuiltinResourcesFile = 1 << 24,
    kAllowBlobification = 1 << 26
};

enum TransferMetaFlags
{
    kNoTransferFlags = 0,
    kHideInEditorMask = 1 << 0,
    // A strong reference: reference collection follows it.
    kStrongPPtrMask = 1 << 6,
    kDebugPropertyMask = 1 << 12,
    // The stream is aligned to 4 bytes after this field.
    kAlignBytesFlag = 1 << 14,
    // Some field inside this node aligns; never inherited by children.
    kAnyChildUsesAlignBytesFlag = 1 << 15,
    kIgnoreWithInspectorUndoMask = 1 << 16,
    // Plain vector structs (x, y, z of float) mark their own node.
    kTransferAsPlainVectorMask = 1 << 21,
    // The hierarchy links of game objects and components.
    kHierarchyLinkMetaFlags = kHideInEditorMask | kStrongPPtrMask | kIgnoreWithInspectorUndoMask
};
