/*
 * Holds the texts that go with the tree's error codes and the two throwing helpers. RaiseTreeError
 * throws an EVirtualTreeError carrying the code as its help context. AssertionFailed, reached
 * through VT_ASSERT, throws EAssertionFailed with the message followed by the unit and the line.
 */
#include "vtree/VTErrors.h"

const char* const SEditLinkIsNil = "Edit link must not be nil.";
const char* const SWrongMoveError = "Target node cannot be a child node of the node to be moved.";
const char* const SWrongStreamFormat = "Unable to load tree structure, the format is wrong.";
const char* const SWrongStreamVersion = "Unable to load tree structure, the version is unknown.";
const char* const SStreamTooSmall = "Unable to load tree structure, not enough data available.";
const char* const SCorruptStream1 = "Stream data corrupt. A node's anchor chunk is missing.";
const char* const SCorruptStream2 =
    "Stream data corrupt. Unexpected data after node's end position.";
const char* const SClipboardFailed = "Clipboard operation failed.";
const char* const SCannotSetUserData =
    "Cannot set initial user data because there is not enough user data space allocated.";

void RaiseTreeError(const std::string& Message, int HelpContext) {
    throw EVirtualTreeError(Message, HelpContext);
}

void AssertionFailed(const char* Message, int Line) {
    throw EAssertionFailed(std::string(Message) + " (VirtualTrees, line " + std::to_string(Line) +
                           ")");
}
