/*
 * Object graphs are written through a write context into a byte stream, loaded again through a
 * read context, and compared by identity, by value and by the bytes a second write gives. Write
 * and Read visit the same elements in the same order: two known objects, the root, then the scope.
 * Both get the same Store, so a reference to a known object resolves to the very object the writer
 * named. The later tests leave that path to check unowned objects, the nesting limit, a sub-object
 * of the wrong class and damaged input.
 */
#include "comp/state/ser_helpers.h"

#include "comp/state/ser_ctx_read.h"
#include "comp/state/ser_ctx_write.h"
#include "comp/state/ser_test_objects.h"
#include "support/byte_stream.h"
#include "support/mutation.h"
#include "util/stream/msg_recorder.h"

namespace {

/// A sub-object: no type strings, constructed by its holder, with a serialize of its own.
class SerScope : public v3d_CCompObj {
public:
    // One call serves both directions, so the argument order is the stream order: m_name, then
    // m_size.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) { v3d_CompSer(ctx, info, m_name, m_size); }
    v3d_CUtilStr m_name;
    int m_size = 0;
};

/// Both sides' known objects and the root of the graph, stored and loaded as an owner does it.
struct Store {
    v3d_CUtilPtr<SerKnown> env = new SerKnown;
    v3d_CUtilPtr<SerKnown> resources = new SerKnown;
};

// The context gets no handler, so an error leaves as a thrown v3d_CUtilMsg and no bytes are
// returned. The stream is declared before the context that uses it and so outlives it.
std::vector<std::uint8_t> Write(const Store& known, SerNode* root, SerScope* scope, int* objCount = nullptr) {
    const v3d_CUtilPtr<ByteStream> stream = new ByteStream;
    v3d_CCompSerCtxWrite ctx(nullptr, "store", 1, stream.Get());
    // The known objects come first and in the order Read uses. They count as objects too, so
    // swapping or dropping one here alone would put the two sides out of step.
    v3d_CompSerKnownObj(ctx, "", known.env.Get());
    v3d_CompSerKnownObj(ctx, "", known.resources.Get());
    v3d_CompSerWriteObj(ctx, "root", root, true);
    v3d_CompSerWriteSubObj(ctx, "scope", scope, true);
    ctx.CheckDone();
    if (objCount != nullptr) *objCount = ctx.GetObjCount();
    return stream->Bytes();
}

struct Loaded {
    v3d_CUtilPtr<SerNode> root;
    v3d_CUtilPtr<SerScope> scope;
    int objCount = 0;
};

// The handler goes to the stream only. The context has none, so what the reader itself rejects is
// still thrown.
Loaded Read(const Store& known, std::span<const std::uint8_t> bytes, v3d_CCompFactory* factory,
            v3d_CUtilMsgHandler* handler = nullptr) {
    const v3d_CUtilPtr<ByteStream> stream = new ByteStream(bytes, handler);
    v3d_CCompSerCtxRead ctx(nullptr, "load", 1, stream.Get(), nullptr, factory);
    v3d_CompSerKnownObj(ctx, "", known.env.Get());
    v3d_CompSerKnownObj(ctx, "", known.resources.Get());
    Loaded out;
    // The pointer returned by v3d_CompSerReadObj lives to the end of this statement, so out.root
    // has taken its own reference before that one is dropped.
    out.root = v3d_CompObjCast<SerNode>(nullptr, "", v3d_CompSerReadObj(ctx, "root").Get());
    out.scope = v3d_CompSerReadSubObj<SerScope>(ctx, "scope");
    out.objCount = ctx.GetObjCount();
    return out;
}

v3d_CUtilPtr<SerNode> Node(const char* name, int value) {
    v3d_CUtilPtr<SerNode> n = new SerNode;
    n->m_name = name;
    n->m_int = value;
    return n;
}

/// A root owning a chain of two children; each names another weakly (a cycle through the root),
/// chunks shared between nodes and inside each other, a known object, sets, arrays and an enum.
struct Graph {
    Store known;
    v3d_CUtilPtr<SerNode> root = Node("root", 1);
    v3d_CUtilPtr<SerNode> mid = Node("mid", 2);
    v3d_CUtilPtr<SerNode> leaf = Node("leaf", 3);
    v3d_CUtilQlmChunkPtr shared = QlmChunk_New();
    v3d_CUtilPtr<SerScope> scope = new SerScope;

    Graph() {
        root->m_child = mid;
        mid->m_child = leaf;
        // SerNode writes its child before its peer, so the order is root, mid, leaf, then leaf's
        // peer, mid's peer and root's peer. Leaf and mid thus name nodes whose writing has begun
        // but not ended, while root names one already complete.
        leaf->m_peer = root.Get();
        root->m_peer = leaf.Get();
        mid->m_peer = mid.Get();
        shared->m_Info = "cfg.qlm|3,1";
        v3d_UtilQlmAddIntField(shared.Get(), "speed", 12, "cfg.qlm|4,3");
        // A node writes its chunk before its child, so shared is first met inside root's outer
        // chunk, again in the second field, and a third time at leaf.
        v3d_CUtilQlmChunkPtr outer = QlmChunk_New();
        v3d_UtilQlmAddChunkField(outer.Get(), "inner", shared);
        v3d_UtilQlmAddChunkField(outer.Get(), "again", shared);
        root->m_chunk = outer;
        leaf->m_chunk = shared;
        // Only root gets a known object. The other two nodes keep null, which covers the empty
        // reference.
        root->m_known = known.resources;
        mid->m_float = -0.25f;
        mid->m_flag = true;
        mid->m_kind = SerKind::Busy;
        // A negative value and the largest 32-bit int test sign and full width.
        mid->m_values.PushBack(-7);
        mid->m_values.PushBack(0x7FFFFFFF);
        leaf->m_tags.InsertUnique("b");
        leaf->m_tags.InsertUnique("a");
        scope->m_name = "inner scope";
        scope->m_size = 4;
    }
};

}  // namespace

TEST(SerGraphTest, AGraphWithSharedChunksAndCyclicWeakReferencesIsRestoredWithItsIdentities) {
    Graph g;
    int written = 0;
    const std::vector<std::uint8_t> bytes = Write(g.known, g.root.Get(), g.scope.Get(), &written);
    const v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = MakeSerDispatcher();
    const Loaded loaded = Read(g.known, bytes, disp.Get());
    // The two chunks are not part of this count.
    EXPECT_EQ(written, 6);  // two known objects, three nodes, the scope
    EXPECT_EQ(loaded.objCount, written);

    SerNode* root = loaded.root.Get();
    ASSERT_NE(root, nullptr);
    // The loaded root must be a new object, or the comparisons below would only compare the graph
    // with itself.
    ASSERT_NE(root, g.root.Get());
    SerNode* mid = root->m_child.Get();
    ASSERT_NE(mid, nullptr);
    SerNode* leaf = mid->m_child.Get();
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(root->m_name, "root");
    EXPECT_EQ(mid->m_name, "mid");
    EXPECT_EQ(leaf->m_name, "leaf");
    EXPECT_EQ(leaf->m_peer.Get(), root);
    EXPECT_EQ(root->m_peer.Get(), leaf);
    EXPECT_EQ(mid->m_peer.Get(), mid);
    // Known objects are matched, not created again, so the pointer itself is equal.
    EXPECT_EQ(root->m_known, g.known.resources);
    EXPECT_EQ(mid->m_known, nullptr);
    EXPECT_EQ(root->m_type, "sertest.node");

    // The shared chunk is one chunk again, wherever it hung.
    const v3d_CUtilQlmChunk* shared = leaf->m_chunk.Get();
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(root->m_chunk->m_Fields.GetCount(), 2);
    EXPECT_EQ(root->m_chunk->m_Fields[0]->m_Chunks.GetAt(0), shared);
    EXPECT_EQ(root->m_chunk->m_Fields[1]->m_Chunks.GetAt(0), shared);
    EXPECT_EQ(shared->m_Info, "cfg.qlm|3,1");
    ASSERT_NE(shared->FindField("speed"), nullptr);
    EXPECT_EQ(shared->FindField("speed")->m_Info, "cfg.qlm|4,3");
    EXPECT_EQ(shared->FindField("speed")->m_Ints[0], 12);

    EXPECT_EQ(mid->m_float, -0.25f);
    EXPECT_TRUE(mid->m_flag);
    EXPECT_EQ(mid->m_kind, SerKind::Busy);
    EXPECT_EQ(mid->m_values, g.mid->m_values);
    EXPECT_EQ(leaf->m_tags.GetCount(), 2);
    EXPECT_TRUE(leaf->m_tags.Contains("a"));
    ASSERT_NE(loaded.scope, nullptr);
    EXPECT_EQ(loaded.scope->m_name, "inner scope");
    EXPECT_EQ(loaded.scope->m_size, 4);

    // What was read writes the same bytes again.
    EXPECT_EQ(Write(g.known, root, loaded.scope.Get()), bytes);
}

TEST(SerGraphTest, AnObjectTheGraphOnlyNamesFailsTheCheck) {
    Graph g;
    const v3d_CUtilPtr<SerNode> stranger = Node("stranger", 9);
    // A weak peer does not keep its target alive, so the test holds stranger itself. No m_child
    // leads to it, so the writer meets it only through SerPeer, which passes false where an owned
    // child passes true.
    g.leaf->m_peer = stranger.Get();
    EXPECT_THROW(Write(g.known, g.root.Get(), g.scope.Get()), v3d_CUtilMsg);
}

TEST(SerGraphTest, ChainsAsDeepAsTheLimitAreStoredAndDeeperOnesRefused) {
    const auto chain = [](int depth) {
        v3d_CUtilPtr<SerChain> top = new SerChain;
        SerChain* last = top.Get();
        // The count starts at 1 because top is the first link: chain(3) adds two children.
        for (int i = 1; i < depth; ++i) {
            last->m_child = new SerChain;
            last = last->m_child.Get();
        }
        return top;
    };
    // No known objects are registered here, so the object count of the reader below equals the
    // chain length.
    const auto write = [](SerChain* top) {
        const v3d_CUtilPtr<ByteStream> stream = new ByteStream;
        v3d_CCompSerCtxWrite ctx(nullptr, "store", 1, stream.Get());
        v3d_CompSerWriteObj(ctx, "", top, true);
        return stream->Bytes();
    };
    const v3d_CUtilPtr<SerChain> ok = chain(v3d_CompSerMaxObjDepth);
    const std::vector<std::uint8_t> bytes = write(ok.Get());
    const v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = MakeSerDispatcher();
    const v3d_CUtilPtr<ByteStream> stream = new ByteStream(bytes);
    v3d_CCompSerCtxRead ctx(nullptr, "load", 1, stream.Get(), nullptr, disp.Get());
    EXPECT_NE(v3d_CompSerReadObj(ctx, ""), nullptr);
    EXPECT_EQ(ctx.GetObjCount(), v3d_CompSerMaxObjDepth);

    const v3d_CUtilPtr<SerChain> deep = chain(v3d_CompSerMaxObjDepth + 1);
    try {
        write(deep.Get());
        FAIL();
    } catch (const v3d_CUtilMsg& msg) {
        // The code is compared because other failures throw the same class.
        EXPECT_EQ(msg.m_Code, "comp/state/comp_ser.write_too_deep");
    }
}

TEST(SerGraphTest, SubObjectsOfAnotherClassAndTheHandlerHelper) {
    Store known;
    const v3d_CUtilPtr<ByteStream> stream = new ByteStream(Bytes().U32(1).U8(0xC3).U32(1).U8(0xB0).U8(0xC4).Get());
    MsgRecorder rec;
    v3d_CCompSerCtxRead ctx(rec.Handler(), "load", 1, stream.Get(), nullptr, nullptr);
    v3d_CompSerReadKnownObj(ctx, "", known.env.Get());
    // The one object given to this context is a SerKnown, which is no SerScope. The mismatch must
    // throw even though the context has a handler.
    EXPECT_THROW(v3d_CompSerReadSubObj<SerScope>(ctx, "scope"), v3d_CUtilMsg);

    v3d_CUtilPtr<v3d_CUtilMsgHandler> held;
    v3d_CompSerMsgHandler(ctx, "", held);
    EXPECT_EQ(held.Get(), rec.Handler());
}

TEST(SerGraphTest, DamagedStateEndsInAThrownMessage) {
    Graph g;
    // The image must be taken before the first read, because DropAllRefs clears the links of every
    // live node, those of g included.
    const std::vector<std::uint8_t> image = Write(g.known, g.root.Get(), g.scope.Get());
    const v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = MakeSerDispatcher();
    MsgRecorder rec;
    const MutationReader read = [&](std::span<const std::uint8_t> bytes) {
        // The destructor runs when the lambda is left, by return or by throw, so rings made by one
        // damaged input do not pile up over the runs.
        struct BreakRings {
            ~BreakRings() { SerNode::DropAllRefs(); }
        } breakRings;
        // Once with a stream that only reports reading past the end, zero-filling, so that the
        // reader's own checks must end it; once with one that throws.
        try {
            Read(g.known, bytes, disp.Get(), rec.Handler());
        } catch (const v3d_CUtilMsg&) {
        }
        // Only this second read decides whether a case counts as thrown or returned, since a
        // v3d_CUtilMsg from the first is swallowed.
        Read(g.known, bytes, disp.Get());
    };
    const MutationReport truncations = RunTruncations(image, read);
    EXPECT_TRUE(truncations.failures.empty()) << truncations.Summary();
    // No shortened image may load, so not one case may return.
    EXPECT_EQ(truncations.returned, 0) << truncations.Summary();
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        const MutationReport report = RunMutations(image, seed, 1500, read);
        EXPECT_TRUE(report.failures.empty()) << report.Summary();
        // Some changes still give a readable image, for example another value for an int, so more
        // than half must throw, not all.
        EXPECT_GT(report.thrown, report.cases / 2) << report.Summary();
    }
}
