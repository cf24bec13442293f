/// `StickWidget`: a game-pad stick shown as a small 3D model in the interface, a base and a stick that
/// tilts with two axis deflections (a full deflection of 1 tilts it by 30 degrees). The pad window shows
/// one in each stick row while the player binds the stick's axes, the radial menu one in its centre.
///
/// The models are the dialog centrepiece of the interface renderer, drawn by its display engine state;
/// without that state (or before the centrepiece could be made) the widget keeps its values and draws
/// nothing. The owner sets the phase and the two deflections before painting; at rest they follow the
/// last axis values of the two bindings the widget watches (0 for one that is missing). The node's
/// rotation is the tilt times k = 0.29 x sqrt(s / 22.8), s the widget's smaller side: the display engine
/// turns a quaternion of length k into the rotation scaled by k squared. Main thread only.
#pragma once

#include "eng/interf/emp_commands.h"
#include "game/gui/widget.h"
#include "game/input/cmd_converter.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

class v3d_CEngInst;
class v3d_CEngPos;

namespace frontend {

class StickWidget final : public gui::Widget {
public:
    StickWidget(input::CmdConverter::InputEntry* first, input::CmdConverter::InputEntry* second);
    ~StickWidget() override;

    void SetSize(gui::Vec2 size) override;
    void Paint(float frameTime) override;
    void Show(bool shown) override;

    /// The row's capture phase (0 idle to 3) and the deflections to show.
    void SetPhase(int phase) noexcept { m_phase = phase; }
    void SetDeflections(float first, float second) noexcept {
        m_first = first;
        m_second = second;
    }
    /// The deflections of the watched bindings' last axis values.
    void UseIdleDeflections() noexcept;

    int GetPhase() const noexcept { return m_phase; }
    float GetFirstDeflection() const noexcept { return m_first; }
    float GetSecondDeflection() const noexcept { return m_second; }
    /// The transforms of the last paint: the stick's and the base's.
    const v3d_EngTranslQuatf& GetStickTransf() const noexcept { return m_stickTransf; }
    const v3d_EngTranslQuatf& GetBaseTransf() const noexcept { return m_baseTransf; }
    bool HasModels() const noexcept { return static_cast<bool>(m_stickNode); }

private:
    void MakeModels();

    v3d_CUtilEye<input::CmdConverter::InputEntry> m_firstEntry;
    v3d_CUtilEye<input::CmdConverter::InputEntry> m_secondEntry;
    int m_phase = 0;
    float m_first = 0.0f;
    float m_second = 0.0f;
    v3d_CUtilPtr<v3d_CEngPos> m_stickNode;
    v3d_CUtilPtr<v3d_CEngInst> m_stickModel;
    v3d_CUtilPtr<v3d_CEngPos> m_baseNode;
    v3d_CUtilPtr<v3d_CEngInst> m_baseModel;
    v3d_EngTranslQuatf m_stickTransf = v3d_EngTranslQuatf::Identity();
    v3d_EngTranslQuatf m_baseTransf = v3d_EngTranslQuatf::Identity();
};

}  // namespace frontend
