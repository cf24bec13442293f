/*
 * Places and turns the two models of a small stick in the interface. The constructor makes their
 * nodes, disabled at first; Show switches them on and off, and Paint works out both transforms
 * afresh from the widget's rectangle and the two deflections. Without models the node pointers
 * stay null, so each use tests them, while the transforms are still computed.
 */
#include "game/frontend/stick_widget.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_state.h"
#include "game/gui/gui_render.h"
#include "util/math/quat_convert.h"

namespace frontend {

namespace {

constexpr float kTilt = std::numbers::pi_v<float> / 6.0f;
constexpr float kUpright = std::numbers::pi_v<float> / 2.0f;
constexpr float kScale = 0.29f;
constexpr float kScaleSide = 22.8f;
enum : int { kBaseModel = 0, kStickModel = 1 };
/// Both models take the second centrepiece shader.
constexpr int kShader = 1;

}  // namespace

StickWidget::StickWidget(input::CmdConverter::InputEntry* first, input::CmdConverter::InputEntry* second)
    : m_firstEntry(first), m_secondEntry(second) {
    MakeModels();
}

StickWidget::~StickWidget() {
    // A node that something else still holds would otherwise stay enabled after the widget is
    // gone.
    if (m_stickNode) m_stickNode->SetEnable(false);
    if (m_baseNode) m_baseNode->SetEnable(false);
}

void StickWidget::MakeModels() {
    gui::GUIRender_LoadDialogCentrepiece();
    v3d_CEngState* state = gui::GUIRender_GetDisplayState();
    if (state == nullptr || !gui::GUIRender_HasDialogCentrepiece()) return;
    const auto make = [state](const char* name, int model, v3d_CUtilPtr<v3d_CEngPos>& node,
                              v3d_CUtilPtr<v3d_CEngInst>& inst) {
        node = state->NewPos({}, v3d_CUtilStr(name));
        node->SetEnable(false);
        inst = state->NewInst({}, v3d_CUtilStr(name));
        inst->SetModel(gui::GUIRender_GetCentrepieceModel(model));
        inst->SetShader(gui::GUIRender_GetCentrepieceShader(kShader));
        // The instance hangs on the node, so Paint and Show need to touch only the node.
        inst->SetPos(node.Get());
    };
    make("stick_widget_stick", kStickModel, m_stickNode, m_stickModel);
    make("stick_widget_base", kBaseModel, m_baseNode, m_baseModel);
}

void StickWidget::UseIdleDeflections() noexcept {
    const input::CmdConverter::InputEntry* first = m_firstEntry.Get();
    const input::CmdConverter::InputEntry* second = m_secondEntry.Get();
    m_first = first != nullptr ? first->value : 0.0f;
    m_second = second != nullptr ? second->value : 0.0f;
}

void StickWidget::SetSize(gui::Vec2 size) {
    m_size = size;
}

void StickWidget::Paint(float /*frameTime*/) {
    const gui::Vec2 corner = GetScreenRect();
    const gui::Vec2 centre = corner + m_size * 0.5f;
    // A negative size counts as 0, which keeps the square root below from giving NaN.
    const float side = std::max(std::min(m_size.x, m_size.y), 0.0f);
    // Maps a 640 by 480 layout to the range -4/3 to 4/3 across and 1 to -1 down: a centre of (320,
    // 240) becomes (0, 0).
    const float x = centre.x / 240.0f - 4.0f / 3.0f;
    const float y = 1.0f - centre.y / 240.0f;
    // The scale k squared grows in proportion to the side: 91.2 gives k = 0.58, four times the
    // scale of 22.8 with k = 0.29.
    const float k = kScale * std::sqrt(side / kScaleSide);
    const v3d_CUtilVec3<float> at{x, 0.0f, y};
    m_stickTransf = {at, v3d_UtilQuatFromEuler(m_first * kTilt + kUpright, m_second * kTilt, 0.0f) * k};
    m_baseTransf = {at, v3d_UtilQuatFromEuler(kUpright, 0.0f, 0.0f) * k};
    if (m_stickNode) m_stickNode->SetTransf(m_stickTransf);
    if (m_baseNode) m_baseNode->SetTransf(m_baseTransf);
}

void StickWidget::Show(bool shown) {
    if (m_stickNode) m_stickNode->SetEnable(shown);
    if (m_baseNode) m_baseNode->SetEnable(shown);
}

}  // namespace frontend
