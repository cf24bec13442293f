/// Condition expressions: one-line boolean formulas over criteria (crit_map.h), by which animation
/// packages and scripts say when they apply.
///
///     locomotion:speed >2.5 & !(stance:armed | [weapon state]:drawn)
///
/// An operand is a criterion named "collection:entry", true when its value is above 0, or compared
/// with a number: "<", ">", "=", "<>", "<=" or "=<", ">=" or "=>". The name runs to a blank or to one
/// of "|", "&", "!", "(" and ")", so a comparison needs a blank before its operator and none between
/// the operator and the number; inside "[...]", "{...}" or a "(" opened within them every character
/// belongs to the name. Operands combine with "!" (tightest), "&" and "|", both grouping from the left,
/// and parentheses. Every operand is evaluated, also when the result is already decided, so every
/// failed look-up is reported. Numbers are read as decimal floats in the classic locale, nothing else
/// ("inf", "nan" and hexadecimal are not numbers); value and number are compared as 32-bit floats.
///
/// Failure: nothing is thrown here. A failing operand is false and evaluation goes on. Syntax errors
/// are reported with the character position (0 is the first), whatever the quiet flag says; failed
/// look-ups (negative criterion values) unless the flag is set. Reports go to the handler as errors,
/// which throws them when it is null. Nesting deeper than any real expression is one syntax error and
/// makes the whole expression false.
#pragma once

#include "util/base/msg_handler.h"
#include "util/base/str.h"

class zt_CUtilCritMap;

namespace action {

/// True for the empty expression, without reading anything. Without a criteria map every criterion
/// has the value 0. The caller info is argument 0 of every report.
bool EvaluateCondition(const v3d_CUtilStr& expression, const zt_CUtilCritMap* criteria, v3d_CUtilMsgHandler* handler,
                       const v3d_CUtilStr& info, bool quiet);

}  // namespace action
