/// The messages by which streams report failures, and the one way every stream kind reports them.
///
/// A failing stream builds a message whose key is its kind's source path and a case
/// ("util/stream/util_memstream.read_exceed_eof"), whose text begins with "[0:]", and whose arguments
/// are 0 the stream's info text (the caller's location given when it was made, or its name when none
/// was given), 1 its name or path, and whatever the case adds. The message goes as an error to the
/// handler the stream was given; without a handler it is thrown. When the handler returns, the
/// operation ends with its stated fallback. The classes below tell an evaluator which kind of stream
/// reported; like every message they are thrown as their `v3d_CUtilMsg` part. The file streams, the
/// sub-stream and the read-ahead stream report plain messages.
#pragma once

#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/str.h"

class v3d_CUtilStreamError : public v3d_CUtilMsg {
public:
    using v3d_CUtilMsg::v3d_CUtilMsg;
};

class v3d_CUtilStorageError : public v3d_CUtilStreamError {
public:
    using v3d_CUtilStreamError::v3d_CUtilStreamError;
};

class v3d_CUtilStdStorageError : public v3d_CUtilStorageError {
public:
    using v3d_CUtilStorageError::v3d_CUtilStorageError;
};

class v3d_CUtilMemStreamError : public v3d_CUtilStreamError {
public:
    using v3d_CUtilStreamError::v3d_CUtilStreamError;
};

class v3d_CUtilOffsetStreamError : public v3d_CUtilStreamError {
public:
    using v3d_CUtilStreamError::v3d_CUtilStreamError;
};

class v3d_CLibStreamCheckedError : public v3d_CUtilStreamError {
public:
    using v3d_CUtilStreamError::v3d_CUtilStreamError;
};

class v3d_CLibStreamCheckedInvalid : public v3d_CLibStreamCheckedError {
public:
    using v3d_CLibStreamCheckedError::v3d_CLibStreamCheckedError;
};

/// Argument 0 of a stream's messages: the info text, or the name when no info was given.
inline const v3d_CUtilStr& v3d_UtilStreamInfoOr(const v3d_CUtilStr& info, const v3d_CUtilStr& name) noexcept {
    return info.IsEmpty() ? name : info;
}

/// Reports a stream failure as a message of class E: key and text from def, then info, name and the
/// further arguments. The handler is a plain or a counted pointer; without one the message is thrown.
template <class E = v3d_CUtilMsg, class H, class... A>
void v3d_UtilStreamReport(const H& handler, const v3d_UtilMsgDef& def, const v3d_CUtilStr& info,
                          const v3d_CUtilStr& name, const A&... more) {
    v3d_UtilMsgError(handler, static_cast<const v3d_CUtilMsg&>(E(def, info, name, more...)));
}
