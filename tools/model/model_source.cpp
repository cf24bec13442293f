/*
 * Parses the text form line by line into models, keeping only the first error. Parser::Run splits
 * the lines and Line dispatches on the first word, adding to the model opened last. What depends
 * on later lines, such as whether a triangle's vertices exist, waits for FinishModel, which runs
 * when the next model begins and once more at the end of the text. After an error the result holds
 * the message and no models.
 */
#include "model_source.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "source_words.h"

namespace {

// The whole word must be used up, so "1.5x" is refused. std::from_chars also accepts "inf" and
// "nan", which the isfinite test turns away.
std::optional<float> FloatOf(std::string_view word) {
    float value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "0x1F" gives 31. A bare "0x" is too short for the prefix, is read as decimal, stops at the x and
// is refused. A number too large for long long is refused as well.
std::optional<long long> IntOf(std::string_view word) {
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    long long value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

class Parser {
public:
    ModelSourceParse Run(std::string_view text) {
        std::size_t at = 0;
        // The <= lets an empty last line through: "a\n" is read as "a" and then an empty line at
        // offset 2, after which at becomes 3 and the loop ends.
        while (at <= text.size() && m_result.error.empty()) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            ++m_line;
            Line(ModelSource_Words(text.substr(at, end - at)));
            at = end + 1;
        }
        // No "model" line follows the last model, so its closing checks run here.
        if (m_result.error.empty()) FinishModel();
        if (!m_result.error.empty()) m_result.models.clear();
        // Moves the result out of the parser, so a Parser serves for one run.
        return std::move(m_result);
    }

private:
    void Fail(const std::string& why) { FailAt(m_line, why); }
    void FailAt(int line, const std::string& why) {
        // Later failures leave the first message standing, so callers may go on after Fail without
        // hiding the cause.
        if (m_result.error.empty()) m_result.error = "line " + std::to_string(line) + ": " + why;
    }

    // On false the error is already recorded, and out may hold the numbers read before the bad
    // one. Words beyond the n asked for are not looked at.
    bool Floats(const std::vector<std::string_view>& w, std::size_t from, float* out, std::size_t n) {
        if (from + n > w.size()) {
            Fail("\"" + std::string(w[0]) + "\" needs " + std::to_string(n) + " numbers");
            return false;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::optional<float> v = FloatOf(w[from + i]);
            if (!v) {
                Fail("\"" + std::string(w[from + i]) + "\" is not a finite number");
                return false;
            }
            out[i] = *v;
        }
        return true;
    }

    // The pointer goes into the models vector, so it holds only until the next "model" line adds
    // an element.
    ModelSource* Current() {
        if (m_result.models.empty()) {
            Fail("\"model <name>\" must come first");
            return nullptr;
        }
        return &m_result.models.back();
    }

    void Line(const std::vector<std::string_view>& w) {
        if (w.empty()) return;
        const std::string_view key = w[0];
        if (key == "model") {
            // Must come before the new model is appended, since FinishModel checks the last one in
            // the list.
            FinishModel();
            if (w.size() != 2) return Fail("\"model\" takes one name");
            m_result.models.emplace_back().name = std::string(w[1]);
            // Both belong to a single model: the parts its first vertex sets, and the lines of its
            // triangles.
            m_vertexSeen = false;
            m_triangleLines.clear();
            return;
        }
        ModelSource* model = Current();
        if (model == nullptr) return;
        if (key == "bound") {
            float b[6];
            if (!Floats(w, 1, b, 6)) return;
            model->hasBound = true;
            model->boundCentre = {b[0], b[1], b[2]};
            model->boundHalfExtents = {b[3], b[4], b[5]};
        } else if (key == "usage") {
            // Read as long long, so that 0xFFFFFFFF fits and -1 is still seen as negative before
            // the value is narrowed.
            const std::optional<long long> v = w.size() == 2 ? IntOf(w[1]) : std::nullopt;
            if (!v || *v < 0 || *v > 0xFFFFFFFFLL) return Fail("\"usage\" takes one unsigned number");
            model->usage = static_cast<std::uint32_t>(*v);
        } else if (key == "texture") {
            if (w.size() != 2) return Fail("\"texture\" takes one name");
            model->textures.emplace_back(w[1]);
        } else if (key == "trees") {
            if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return Fail("\"trees\" takes on or off");
            model->trees = w[1] == "on";
        } else if (key == "frame") {
            float time = 0;
            if (!Floats(w, 1, &time, 1)) return;
            // Equal times are refused too, so key times rise strictly.
            if (!model->frames.empty() && time <= model->frames.back().time) {
                return Fail("key times must ascend");
            }
            if (!model->frames.empty() && model->frames.back().vertices.empty())
                return Fail("a frame without vertices");
            model->frames.push_back({time, {}});
        } else if (key == "v") {
            Vertex(*model, w);
        } else if (key == "f") {
            Triangle(*model, w);
        } else {
            Fail("unknown keyword \"" + std::string(key) + "\"");
        }
    }

    void Vertex(ModelSource& model, const std::vector<std::string_view>& w) {
        // A vertex before any "frame" line opens a frame at time 0. A "frame 0" after it is then
        // refused, as its time does not ascend.
        if (model.frames.empty()) model.frames.push_back({0, {}});
        ModelSourceVertex vertex;
        if (!Floats(w, 1, &vertex.position.x, 1) || !Floats(w, 2, &vertex.position.y, 1) ||
            !Floats(w, 3, &vertex.position.z, 1)) {
            return;
        }
        bool has[3] = {};
        // The step is made at the end of the body, past the tag and its numbers. In "v 1 2 3 n 0 0
        // 1 t 0.5 0.5" the tag n stands at word 4, t at 4 + 3 + 1 = 8, and 8 + 2 + 1 = 11 is the
        // end.
        for (std::size_t at = 4; at < w.size();) {
            const std::string_view tag = w[at];
            const int kind = tag == "n" ? 0 : tag == "c" ? 1 : tag == "t" ? 2 : -1;
            if (kind < 0) return Fail("unknown vertex part \"" + std::string(tag) + "\"");
            if (has[kind]) return Fail("vertex part \"" + std::string(tag) + "\" given twice");
            has[kind] = true;
            float values[4] = {};
            const std::size_t n = kind == 0 ? 3 : kind == 1 ? 4 : 2;
            if (!Floats(w, at + 1, values, n)) return;
            if (kind == 0) vertex.normal = {values[0], values[1], values[2]};
            if (kind == 1) vertex.colour = {values[0], values[1], values[2], values[3]};
            if (kind == 2) vertex.coord = {values[0], values[1]};
            at += n + 1;
        }
        // The model's first vertex decides which parts it has, and later ones in any frame are
        // held to that.
        if (!m_vertexSeen) {
            m_vertexSeen = true;
            model.hasNormals = has[0];
            model.hasColours = has[1];
            model.hasCoords = has[2];
        } else if (has[0] != model.hasNormals || has[1] != model.hasColours || has[2] != model.hasCoords) {
            return Fail("every vertex of a model has the same parts as its first");
        }
        ModelSourceFrame& frame = model.frames.back();
        // Frame 0 sets the count, and it cannot grow once a second frame is open. Too many
        // vertices are caught here, too few in FinishModel.
        if (model.frames.size() > 1 && frame.vertices.size() >= model.frames[0].vertices.size()) {
            return Fail("a frame has more vertices than the first");
        }
        frame.vertices.push_back(vertex);
    }

    void Triangle(ModelSource& model, const std::vector<std::string_view>& w) {
        if (w.size() != 4 && w.size() != 5) return Fail("\"f\" takes three vertex numbers and a slot");
        ModelSourceTriangle tri;
        // The fourth number is the slot. With only three given the loop ends early and the slot
        // stays 0.
        for (int k = 0; k <= 3 && std::size_t(k) + 1 < w.size(); ++k) {
            const std::optional<long long> v = IntOf(w[std::size_t(k) + 1]);
            if (!v || *v < 0 || *v > 0x7FFFFFFF)
                return Fail("\"" + std::string(w[std::size_t(k) + 1]) + "\" is no number");
            (k < 3 ? tri.corners[k] : tri.slot) = static_cast<int>(*v);
        }
        model.triangles.push_back(tri);
        // Kept in step with model.triangles, so entry i is the line of triangle i.
        m_triangleLines.push_back(m_line);
    }

    /// What only the whole model can tell.
    void FinishModel() {
        // There is nothing to check at the first "model" line, and after an error the model may be
        // incomplete.
        if (m_result.models.empty() || !m_result.error.empty()) return;
        const ModelSource& model = m_result.models.back();
        if (model.frames.empty() || model.frames[0].vertices.empty())
            return Fail("model \"" + model.name + "\" has no vertices");
        for (const ModelSourceFrame& frame : model.frames) {
            if (frame.vertices.size() != model.frames[0].vertices.size()) {
                return Fail("model \"" + model.name + "\": every frame gives every vertex");
            }
        }
        // A face's faults are told at its own line: vertices and textures may follow the faces.
        for (std::size_t i = 0; i < model.triangles.size(); ++i) {
            const ModelSourceTriangle& tri = model.triangles[i];
            for (const int c : tri.corners) {
                if (std::size_t(c) >= model.frames[0].vertices.size()) {
                    return FailAt(m_triangleLines[i],
                                  "model \"" + model.name + "\": vertex " + std::to_string(c) + " does not exist");
                }
            }
            // Slot 0 of a model without textures paints untextured.
            const bool slotExists =
                std::size_t(tri.slot) < model.textures.size() || (tri.slot == 0 && model.textures.empty());
            // With two textures slots 0 and 1 exist and slot 2 is an error.
            if (!slotExists) {
                return FailAt(m_triangleLines[i], "model \"" + model.name + "\": texture slot " +
                                                      std::to_string(tri.slot) + " does not exist (the model has " +
                                                      std::to_string(model.textures.size()) + " textures)");
            }
        }
    }

    ModelSourceParse m_result;
    int m_line = 0;
    bool m_vertexSeen = false;
    /// The line of each triangle of the current model.
    std::vector<int> m_triangleLines;
};

}  // namespace

ModelSourceParse ModelSource_Parse(std::string_view text) {
    return Parser().Run(text);
}
