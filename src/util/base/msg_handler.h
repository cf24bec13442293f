/// Where reports go: a counted handler that hands each message to its evaluators in attachment order.
///
/// Evaluators decide what a message does (the logger writes it, an overlay shows it, the silent
/// evaluator records it). Owners attach evaluators and keep them alive; an evaluator detaches itself
/// when it dies, and a dying handler leaves its evaluators detached but alive. During a walk an
/// evaluator attached at the end is reached in the same walk; one that detaches itself, or is
/// destroyed, during its own call ends the walk. An exception from an evaluator leaves the walk, so
/// later evaluators do not see that message. A handler without evaluators swallows every message.
/// Single-threaded.
#pragma once

#include <cstdint>

#include "util/base/eye.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"

class v3d_CUtilMsgHandler;

/// Receives the messages of the handler it is attached to.
class v3d_CUtilMsgEval : public v3d_CUtilEyeBase {
public:
    v3d_CUtilMsgEval() noexcept = default;
    v3d_CUtilMsgEval(const v3d_CUtilMsgEval&) = delete;
    v3d_CUtilMsgEval& operator=(const v3d_CUtilMsgEval&) = delete;
    ~v3d_CUtilMsgEval() override;

    /// Writes out what the evaluator buffers.
    virtual void Flush() = 0;
    /// Has no effect in every evaluator of the system.
    virtual void Idle() = 0;
    virtual void Info(const v3d_CUtilMsg& msg) = 0;
    virtual void Error(const v3d_CUtilMsg& msg) = 0;
    /// No handler walk calls it; owners call it directly.
    virtual void Fatal(const v3d_CUtilMsg& msg) = 0;
    /// Yes-or-no queries that ignore their argument; nothing in the system asks them.
    virtual bool Poll(std::uint32_t value) = 0;
    virtual bool Probe(std::uint32_t value) = 0;
    virtual bool HasErrors() = 0;

    /// Detaches, then appends itself to the handler's list (none for null).
    void Attach(v3d_CUtilMsgHandler* handler);
    void Detach() noexcept;
    v3d_CUtilMsgHandler* GetHandler() const noexcept { return m_handler; }
    /// The evaluator attached after this one; null for the last.
    v3d_CUtilMsgEval* GetNextEval() const noexcept { return m_next; }

private:
    friend class v3d_CUtilMsgHandler;

    v3d_CUtilMsgHandler* m_handler = nullptr;
    v3d_CUtilMsgEval* m_prev = nullptr;
    v3d_CUtilMsgEval* m_next = nullptr;
};

class v3d_CUtilMsgHandler : public v3d_CUtilPtrBase {
public:
    v3d_CUtilMsgHandler() noexcept = default;
    v3d_CUtilMsgHandler(const v3d_CUtilMsgHandler&) = delete;
    v3d_CUtilMsgHandler& operator=(const v3d_CUtilMsgHandler&) = delete;
    ~v3d_CUtilMsgHandler() override;

    /// The evaluator's `Attach` with this handler; nothing for null.
    void AddEval(v3d_CUtilMsgEval* eval);
    void Info(const v3d_CUtilMsg& msg);
    void Error(const v3d_CUtilMsg& msg);

    v3d_CUtilMsgEval* GetFirstEval() const noexcept { return m_first; }

private:
    friend class v3d_CUtilMsgEval;

    void Walk(void (v3d_CUtilMsgEval::*call)(const v3d_CUtilMsg&), const v3d_CUtilMsg& msg);

    v3d_CUtilMsgEval* m_first = nullptr;
    v3d_CUtilMsgEval* m_last = nullptr;
};

void v3d_UtilMsgInfo(const v3d_CUtilPtr<v3d_CUtilMsgHandler>& handler, const v3d_CUtilMsg& msg);
void v3d_UtilMsgError(const v3d_CUtilPtr<v3d_CUtilMsgHandler>& handler, const v3d_CUtilMsg& msg);

/// A counted evaluator, created with count 0 and attached to nothing; base of the logger.
class v3d_CUtilMsgEvalObj : public v3d_CUtilPtrBase, public v3d_CUtilMsgEval {
public:
    v3d_CUtilMsgEvalObj() noexcept = default;
};

/// Learns whether an operation reported an error: keeps the first error and passes every message
/// on to the forward handler as information, which never throws.
class v3d_CUtilSilentMsgEval : public v3d_CUtilMsgEval {
public:
    /// Attaches itself to listenTo when it is not null.
    explicit v3d_CUtilSilentMsgEval(v3d_CUtilMsgHandler* listenTo = nullptr);

    void Flush() override {}
    void Idle() override {}
    void Info(const v3d_CUtilMsg& msg) override;
    void Error(const v3d_CUtilMsg& msg) override;
    void Fatal(const v3d_CUtilMsg& msg) override { Error(msg); }
    bool Poll(std::uint32_t) override { return false; }
    bool Probe(std::uint32_t) override { return false; }
    /// Always false; `HasError` is the answer callers want.
    bool HasErrors() override { return false; }

    bool HasError() const noexcept { return m_hasError; }
    const v3d_CUtilMsg& GetFirstError() const noexcept { return m_firstError; }
    void SetForward(v3d_CUtilMsgHandler* handler) { m_forward = handler; }
    v3d_CUtilMsgHandler* GetForward() const noexcept { return m_forward.Get(); }

private:
    bool m_hasError = false;
    v3d_CUtilMsg m_firstError;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_forward;
};
