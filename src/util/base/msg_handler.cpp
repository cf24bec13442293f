/*
 * Keeps the evaluators of a handler in an intrusive doubly linked list and sends each report along
 * it. The links live in the evaluators, so attaching allocates nothing, and both destructors must
 * unlink. The free functions choose between a handler's walk and, for an error without one, a
 * throw.
 */
#include "util/base/msg_handler.h"

v3d_CUtilMsgEval::~v3d_CUtilMsgEval() {
    Detach();
}

void v3d_CUtilMsgEval::Attach(v3d_CUtilMsgHandler* handler) {
    // Runs before the null test, so attaching to null just detaches; attaching again to the same
    // handler moves the evaluator to the end.
    Detach();
    if (handler == nullptr) return;
    m_handler = handler;
    m_prev = handler->m_last;
    if (m_prev != nullptr) {
        m_prev->m_next = this;
    } else {
        handler->m_first = this;
    }
    handler->m_last = this;
}

void v3d_CUtilMsgEval::Detach() noexcept {
    // A null handler marks an unlinked evaluator, which makes repeated calls harmless.
    if (m_handler == nullptr) return;
    if (m_prev != nullptr) {
        m_prev->m_next = m_next;
    } else {
        m_handler->m_first = m_next;
    }
    if (m_next != nullptr) {
        m_next->m_prev = m_prev;
    } else {
        m_handler->m_last = m_prev;
    }
    m_handler = nullptr;
    m_prev = nullptr;
    m_next = nullptr;
}

v3d_CUtilMsgHandler::~v3d_CUtilMsgHandler() {
    while (v3d_CUtilMsgEval* eval = m_first) {
        m_first = eval->m_next;
        // Without this the evaluator's own destructor would later write into the destroyed
        // handler's list.
        eval->m_handler = nullptr;
        eval->m_prev = nullptr;
        eval->m_next = nullptr;
    }
    m_last = nullptr;
}

void v3d_CUtilMsgHandler::AddEval(v3d_CUtilMsgEval* eval) {
    if (eval != nullptr) eval->Attach(this);
}

void v3d_CUtilMsgHandler::Info(const v3d_CUtilMsg& msg) {
    Walk(&v3d_CUtilMsgEval::Info, msg);
}

void v3d_CUtilMsgHandler::Error(const v3d_CUtilMsg& msg) {
    Walk(&v3d_CUtilMsgEval::Error, msg);
}

void v3d_CUtilMsgHandler::Walk(void (v3d_CUtilMsgEval::*call)(const v3d_CUtilMsg& msg), const v3d_CUtilMsg& msg) {
    // An evaluator's call may detach it, destroy it or even destroy this handler; the walk reads only
    // what the eye still vouches for and never touches this handler after the first call.
    const v3d_CUtilMsgHandler* self = this;
    v3d_CUtilEye<v3d_CUtilMsgEval> current(m_first);
    while (v3d_CUtilMsgEval* eval = current.Get()) {
        (eval->*call)(msg);
        eval = current.Get();
        // Compares addresses only. An evaluator that moved to another handler also ends the walk,
        // as its next link now belongs to that list.
        if (eval == nullptr || eval->m_handler != self) return;
        current = eval->m_next;
    }
}

void v3d_UtilMsgInfo(v3d_CUtilMsgHandler* handler, const v3d_CUtilMsg& msg) {
    if (handler != nullptr) handler->Info(msg);
}

void v3d_UtilMsgError(v3d_CUtilMsgHandler* handler, const v3d_CUtilMsg& msg) {
    // Does not return, so the dereference below sees a non-null handler.
    if (handler == nullptr) v3d_UtilMsgThrow(msg);
    handler->Error(msg);
}

void v3d_UtilMsgInfo(const v3d_CUtilPtr<v3d_CUtilMsgHandler>& handler, const v3d_CUtilMsg& msg) {
    v3d_UtilMsgInfo(handler.Get(), msg);
}

void v3d_UtilMsgError(const v3d_CUtilPtr<v3d_CUtilMsgHandler>& handler, const v3d_CUtilMsg& msg) {
    v3d_UtilMsgError(handler.Get(), msg);
}

v3d_CUtilSilentMsgEval::v3d_CUtilSilentMsgEval(v3d_CUtilMsgHandler* listenTo) {
    Attach(listenTo);
}

void v3d_CUtilSilentMsgEval::Info(const v3d_CUtilMsg& msg) {
    v3d_UtilMsgInfo(m_forward.Get(), msg);
}

void v3d_CUtilSilentMsgEval::Error(const v3d_CUtilMsg& msg) {
    if (!m_hasError) {
        // Copied, because the message may be a temporary of the reporting call.
        m_firstError = msg;
        m_hasError = true;
    }
    v3d_UtilMsgInfo(m_forward.Get(), msg);
}
