/*
 * Fills a skeleton record from two structured files, first the bones and then the rig over them.
 * Both readers walk named fields through Fields, which leaves a default in place when a value is
 * absent, and pass over field names they do not know. The skeleton's arrays are fitted to the bone
 * count before the rig is read, because rig bones are looked up by name and copy their rest
 * transform from them. A faulty chain or collision shape is reported and left out while reading
 * goes on. Scratch sizes depend on the rig's chains, so zt_AltBoneSkelPrepare belongs after both.
 */
#include "game/anim/alt_bone_skel_read.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "util/base/msg.h"
#include "util/quilm/format_top.h"

namespace {

using Transform = v3d_CUtilTranslQuat<float>;

constexpr v3d_UtilMsgDef kWrongFormat{"vorak_ext/eng_posgen_zantor_BoneSkel.format",
                                      "[0:]Found format \"[2]\" instead of '[1]'."};
constexpr v3d_UtilMsgDef kNoFormat{"vorak_ext/eng_posgen_zantor_BoneSkel.no_format", "[0:]No format \"[1]\" found."};
constexpr v3d_CUtilQlmFormatMsgs kFormatMsgs{kWrongFormat, kNoFormat};
// FitToBones passes the generator's info text, the skeleton file and the name of the mismatched
// count, in that order.
constexpr v3d_UtilMsgDef kIllegal{"vorak_ext/eng_posgen_zantor.format",
                                  "[0:]PosGen \"[1]\" has an illegal format concerning \"[2]\"."};
// The two IK chain faults share one key, as do the physics chain and collision faults; the texts tell
// them apart.
constexpr v3d_UtilMsgDef kIkBoneCount{"vorak_ext/eng_posgen_zantor.ik_bone_error",
                                      "[0:]Only 3-bone IK chains supported."};
constexpr v3d_UtilMsgDef kIkIgnored{"vorak_ext/eng_posgen_zantor.ik_bone_error",
                                    "[0:]IK Chain setup is not correct, chain ignored."};
constexpr v3d_UtilMsgDef kChainIgnored{"vorak_ext/eng_posgen_zantor.physics_bone_error",
                                       "[0:]Physics Chain setup is not correct, chain ignored."};
constexpr v3d_UtilMsgDef kCollisionIgnored{"vorak_ext/eng_posgen_zantor.physics_bone_error",
                                           "[0:]Physics Collision setup is not correct, collision data ignored."};

/// The degrees-to-radians factor of rig files, kept as the rigs were made with it.
constexpr float kRigDegrees = 0.017452778f;

/// A field's values, read only where they are present: a field of the wrong kind or an empty one
/// counts as absent and leaves the default.
class Fields {
public:
    explicit Fields(v3d_CUtilQlmSeqRead& in) : m_in(in) {}

    // Returns false and leaves out untouched when the field holds no string, which is how callers
    // tell a missing type or name from a given one.
    bool Str(v3d_CUtilStr& out) {
        if (m_in.GetRemainStr() == 0) return false;
        out = m_in.ReadStr();
        return true;
    }
    void Float(float& out) {
        // Whole numbers are accepted too, so a rig may write 2 as well as 2.0. Only one value is
        // read.
        if (m_in.GetRemainInt() > 0) {
            out = static_cast<float>(m_in.ReadInt());
        } else if (m_in.GetRemainFloat() > 0) {
            out = m_in.ReadFloat();
        }
    }
    /// Calls read inside each chunk of the current field.
    template <class F>
    void EachChunk(F&& read) {
        // The count is taken once before the first chunk is opened. The callback runs between
        // begin and end, so it must close whatever it opens itself.
        for (int n = m_in.GetRemainChunk(); n > 0; --n) {
            m_in.BeginChunk();
            read();
            m_in.EndChunk();
        }
    }
    /// Calls read(name) inside each field of the current chunk.
    template <class F>
    void EachField(F&& read) {
        while (m_in.HasRemainField()) {
            // The string is held in a local because read gets only a view of it, which must stay
            // valid until the field is closed.
            const v3d_CUtilStr field = m_in.BeginField();
            read(field.View());
            m_in.EndField();
        }
    }

private:
    v3d_CUtilQlmSeqRead& m_in;
};

// ---- skeleton

void ReadSkeletonChunk(v3d_CUtilQlmSeqRead& in, zt_CAlteredBoneSkelData& skel) {
    // The fields may come in any order, since nothing here compares one array with another;
    // FitToBones does that when the chunk is finished.
    Fields f(in);
    f.EachField([&](std::string_view field) {
        if (field == "name") {
            f.Str(skel.name);
        } else if (field == "bone_name_array") {
            // A repeated name array replaces the earlier one instead of adding to it, as the
            // resized arrays below do.
            skel.boneNames.clear();
            for (int n = in.GetRemainStr(); n > 0; --n) skel.boneNames.push_back(in.ReadStr());
        } else if (field == "bone_parent_idx_array") {
            // Parent indices are stored as read, without a range check. The poser treats a parent
            // that does not come before its bone as none.
            skel.parents.resize(static_cast<std::size_t>(in.GetRemainInt()));
            in.ReadIntArray(skel.parents.data(), static_cast<int>(skel.parents.size()));
        } else if (field == "bone_rel_transf_array") {
            std::vector<float> values(static_cast<std::size_t>(in.GetRemainFloat()));
            in.ReadFloatArray(values.data(), static_cast<int>(values.size()));
            // Seven floats make one transform: three of translation, then four of rotation. An
            // incomplete tail is dropped, so 20 values give two transforms and the last six are
            // ignored.
            skel.restTransforms.resize(values.size() / 7);
            for (std::size_t i = 0; i < skel.restTransforms.size(); ++i) {
                const float* v = &values[7 * i];
                skel.restTransforms[i] = {{v[0], v[1], v[2]}, {v[3], v[4], v[5], v[6]}};
            }
        }
    });
}

/// Reports counts that differ from the bone count and pads or cuts the arrays to it, so that every
/// bone has a parent (a root) and a rest transform (the identity).
void FitToBones(zt_CAlteredBoneSkelData& skel, const zt_CAltBoneSkelSource& src) {
    // With five bones and three parents, bones 3 and 4 become roots; with seven parents the last
    // two are cut. Later code indexes these arrays by bone without checking, so the sizes must
    // agree from here on.
    const std::size_t n = skel.boneNames.size();
    if (skel.parents.size() != n) {
        v3d_UtilMsgError(src.handler, kIllegal, src.info, src.skelFile, "parent_idx_count");
        skel.parents.resize(n, -1);
    }
    if (skel.restTransforms.size() != n) {
        v3d_UtilMsgError(src.handler, kIllegal, src.info, src.skelFile, "rel_transf_count");
        skel.restTransforms.resize(n, Transform::Identity());
    }
}

// ---- rig

class RigReader {
public:
    // Keeps references to the source and the skeleton, so both must outlive the reader. The
    // skeleton's bones must be complete, as names are resolved while reading.
    RigReader(v3d_CUtilQlmSeqRead& in, const zt_CAltBoneSkelSource& src, zt_CAlteredBoneSkelData& skel)
        : m_f(in), m_src(src), m_skel(skel) {}

    // Each of the three fields may hold several chunks, and each chunk becomes one chain, mesh or
    // shape.
    void ReadData() {
        m_f.EachField([&](std::string_view field) {
            if (field == "ikchain") {
                m_f.EachChunk([&] { ReadIkChain(); });
            } else if (field == "physicsmesh") {
                m_f.EachChunk([&] { ReadMesh(); });
            } else if (field == "physicscollision") {
                m_f.EachChunk([&] { ReadCollision(); });
            }
        });
    }

private:
    /// The bone named by the current chunk's "bonename"; its index stays -1 when the chunk names none
    /// or a bone the skeleton lacks.
    zt_CBoneData ReadBone(bool physics) {
        zt_CBoneData bone;
        // The limit used when a physics bone gives none. For other bones the field is ignored and
        // maxRotation keeps its own default.
        float maxRotDegrees = 45.0f;
        m_f.EachField([&](std::string_view field) {
            if (field == "bonename") {
                if (m_f.Str(bone.name)) bone.index = m_skel.FindBone(bone.name);
            } else if (field == "maxrot" && physics) {
                m_f.Float(maxRotDegrees);
            }
        });
        // Done after the loop, when the name has been seen. The check keeps an unresolved -1 from
        // indexing the array.
        if (bone.index >= 0) bone.rest = m_skel.restTransforms[static_cast<std::size_t>(bone.index)];
        // The file gives degrees and the simulation data holds radians: the default 45 becomes
        // about 0.7854.
        if (physics) bone.maxRotation = maxRotDegrees * kRigDegrees;
        return bone;
    }

    /// Every bone chunk of the current field; false when one of them names no bone of the skeleton.
    bool ReadBones(std::vector<zt_CBoneData>& bones, bool physics) {
        // One unknown bone makes the result false, but the remaining chunks are still read. The
        // unresolved bone is in the list as well, so callers must reject the list on false.
        bool found = true;
        m_f.EachChunk([&] {
            bones.push_back(ReadBone(physics));
            found = found && bones.back().index >= 0;
        });
        return found;
    }

    // Gathers the whole chunk before judging it, so the order of type, bones and offset does not
    // matter.
    void ReadIkChain() {
        v3d_CUtilStr typeText;
        bool hasType = false;
        bool bonesFound = true;
        std::vector<zt_CBoneData> bones;
        float offset = 0;
        m_f.EachField([&](std::string_view field) {
            if (field == "ikchaintype") {
                hasType = m_f.Str(typeText);
            } else if (field == "ikrigbone") {
                // A second bone field replaces the first; without clearing, two fields of three
                // bones would count as six and fail the test below.
                bones.clear();
                bonesFound = ReadBones(bones, false);
            } else if (field == "offset") {
                m_f.Float(offset);
            }
        });
        // A wrong count is reported here and again as an ignored chain below, so two bones give
        // two messages.
        if (bones.size() != 3) v3d_UtilMsgError(m_src.handler, kIkBoneCount, m_src.info);
        const struct {
            const char* text;
            zt_IKChain type;
        } kTypes[] = {{"rightleg", zt_IKChain::RightLeg},
                      {"leftleg", zt_IKChain::LeftLeg},
                      {"rightarm", zt_IKChain::RightArm},
                      {"leftarm", zt_IKChain::LeftArm}};
        // The type must match one of the four texts exactly, including case; otherwise the search
        // ends at the end of the table and the chain is rejected.
        const auto* kind = std::find_if(std::begin(kTypes), std::end(kTypes),
                                        [&](const auto& t) { return typeText.View() == t.text; });
        if (!hasType || bones.size() != 3 || !bonesFound || kind == std::end(kTypes)) {
            v3d_UtilMsgError(m_src.handler, kIkIgnored, m_src.info);
            return;
        }
        const bool isArm = kind->type == zt_IKChain::RightArm || kind->type == zt_IKChain::LeftArm;
        const zt_CBoneData three[3] = {bones[0], bones[1], bones[2]};
        // The slot is chosen by kind, so a second chain for the same limb replaces the first
        // without a message.
        m_skel.ikChains[static_cast<int>(kind->type)] = new zt_CIKChainData(kind->type, three, offset, isArm);
    }

    void ReadMesh() {
        // Fields the rig leaves out keep the defaults that the mesh was constructed with.
        v3d_CUtilPtr<anim::PhysMesh> mesh = new anim::PhysMesh;
        m_f.EachField([&](std::string_view field) {
            if (field == "radius") {
                m_f.Float(mesh->radius);
            } else if (field == "drag") {
                m_f.Float(mesh->drag);
            } else if (field == "mass") {
                m_f.Float(mesh->mass);
            } else if (field == "compress") {
                m_f.Float(mesh->compress);
            } else if (field == "max_velocity") {
                m_f.Float(mesh->maxVelocity);
            } else if (field == "physicschain") {
                m_f.EachChunk([&] { ReadPhysChain(*mesh); });
            } else if (field == "physicslink") {
                m_f.EachChunk([&] { ReadLink(*mesh); });
            }
        });
        // The mesh is added even if all its chains were rejected, so an entry in meshes may have
        // none.
        m_skel.meshes.push_back(mesh);
    }

    void ReadPhysChain(anim::PhysMesh& mesh) {
        bool hasType = false;
        bool bonesFound = true;
        float lastLength = 0.1f;
        std::vector<zt_CBoneData> bones;
        m_f.EachField([&](std::string_view field) {
            if (field == "physicschaintype") {
                v3d_CUtilStr ignored;
                // The type has to be present, but its text is not looked at, so any string will
                // do.
                hasType = m_f.Str(ignored);
            } else if (field == "lastbonelength") {
                m_f.Float(lastLength);
            } else if (field == "physicsrigbone") {
                bones.clear();
                bonesFound = ReadBones(bones, true);
            }
        });
        // A chain without bones, or one past the mesh's particle indices, cannot be simulated.
        if (!hasType || !bonesFound || bones.empty() || !mesh.AddChain(new anim::PhysChain(bones, lastLength))) {
            v3d_UtilMsgError(m_src.handler, kChainIgnored, m_src.info);
        }
    }

    void ReadLink(anim::PhysMesh& mesh) {
        v3d_CUtilStr first;
        v3d_CUtilStr second;
        float length = 0;
        m_f.EachField([&](std::string_view field) {
            if (field == "bone1name") {
                m_f.Str(first);
            } else if (field == "bone2name") {
                m_f.Str(second);
            } else if (field == "length") {
                m_f.Float(length);
            }
        });
        // Links name skeleton bones, not positions in a chain, so the names are resolved to
        // skeleton indices first.
        const int a = m_skel.FindBone(first);
        const int b = m_skel.FindBone(second);
        // A name the skeleton lacks gives -1 and a missing length stays 0; either drops the link
        // without a message.
        if (length > 0 && a > 0 && b > 0) mesh.AddLink(a, b, length);
    }

    void ReadCollision() {
        v3d_CUtilStr typeText;
        bool hasType = false;
        bool bonesFound = true;
        float radius = 0;
        std::vector<zt_CBoneData> bones;
        m_f.EachField([&](std::string_view field) {
            if (field == "physicscollisiontype") {
                hasType = m_f.Str(typeText);
            } else if (field == "radius") {
                m_f.Float(radius);
            } else if (field == "bones") {
                bones.clear();
                bonesFound = ReadBones(bones, false);
            }
        });
        // The file's word for a capsule is "cylinder"; the texts must match exactly.
        const bool capsule = typeText.View() == "cylinder";
        const bool triangle = typeText.View() == "triangle";
        // Two bones span a capsule and three a triangle. This is a minimum: a cylinder with one
        // bone is refused, one with three is accepted and all three are handed on.
        const std::size_t needed = capsule ? 2 : 3;
        if (!hasType || !bonesFound || !(capsule || triangle) || bones.size() < needed) {
            v3d_UtilMsgError(m_src.handler, kCollisionIgnored, m_src.info);
            return;
        }
        // A radius the file leaves out is passed on as 0 and is no reason to refuse the shape.
        m_skel.collisions.push_back(
            new zt_CPhysicsCollData(capsule ? zt_PhysShape::Capsule : zt_PhysShape::Triangle, radius, bones));
    }

    Fields m_f;
    const zt_CAltBoneSkelSource& m_src;
    zt_CAlteredBoneSkelData& m_skel;
};

}  // namespace

// A linear search by exact name. The rig reader calls it while loading, and the pose works with
// the stored indices instead.
int zt_CAlteredBoneSkelData::FindBone(const v3d_CUtilStr& boneName) const {
    for (std::size_t i = 0; i < boneNames.size(); ++i) {
        if (boneNames[i] == boneName.View()) return static_cast<int>(i);
    }
    return -1;
}

v3d_CUtilPtr<zt_CAlteredBoneSkelData> zt_AltBoneSkelReadSkeleton(v3d_CUtilQlmSeqRead& reader,
                                                                 const zt_CAltBoneSkelSource& source) {
    // Stays null when no skeleton array with a chunk is found, so the caller must test the result
    // before reading a rig into it.
    v3d_CUtilPtr<zt_CAlteredBoneSkelData> skel;
    v3d_UtilQlmReadFormatTop(reader, source.handler, source.info, zt_AltBoneSkelFormat, kFormatMsgs, [&] {
        Fields f(reader);
        f.EachField([&](std::string_view field) {
            // Leaves only this callback, so the walk goes on with the next field.
            if (field != "skel_array" || reader.GetRemainChunk() == 0) return;
            // Only the first chunk is the skeleton; a later array replaces the one before.
            skel = new zt_CAlteredBoneSkelData;
            reader.BeginChunk();
            ReadSkeletonChunk(reader, *skel);
            reader.EndChunk();
            FitToBones(*skel, source);
        });
    });
    return skel;
}

// Adds to the record without clearing it: meshes and shapes are appended, so reading a rig twice
// into one record would double them.
void zt_AltBoneSkelReadRig(v3d_CUtilQlmSeqRead& reader, const zt_CAltBoneSkelSource& source,
                           zt_CAlteredBoneSkelData& skel) {
    v3d_UtilQlmReadFormatTop(reader, source.handler, source.info, zt_AltBoneRigFormat, kFormatMsgs,
                             [&] { RigReader(reader, source, skel).ReadData(); });
}
