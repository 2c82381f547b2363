/*
 * Stresses the block pool directly and then through data trees. The first test fills blocks of
 * several sizes with patterns and checks that none overlap; the second builds trees on one thread
 * and destroys them on another, with a join between the two so that they never touch a tree at
 * once.
 */
#include "core/data/data_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/data/data_tree.h"

namespace {

TEST(DataPool, BlocksOfEverySizeAreSeparateAndKeepTheirBytes)
{
    struct Block {
        unsigned char* pBytes;
        size_t nBytes;
    };
    std::vector<Block> blocks;
    // Sizes across and past the pooled classes, many of each so that the
    // thread's lists refill and spill.
    for (int round = 0; round < 3000; ++round) {
        for (size_t nBytes : {size_t(1), size_t(16), size_t(17), size_t(72), size_t(128), size_t(129), size_t(400)}) {
            auto* pBytes = static_cast<unsigned char*>(zR_DataPool::Allocate(nBytes));
            // The fill value depends on round and size, so a block that overlaps another is likely
            // to show a foreign byte.
            std::memset(pBytes, static_cast<int>((round + nBytes) & 0xFF), nBytes);
            blocks.push_back({pBytes, nBytes});
        }
    }
    std::set<uintptr_t> starts;
    for (const Block& block : blocks)
        starts.insert(reinterpret_cast<uintptr_t>(block.pBytes));
    EXPECT_EQ(starts.size(), blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& block = blocks[i];
        // Seven blocks are pushed per round, so i / 7 gives the round back: block 16 is round 2,
        // size 17, filled with 19.
        const auto expected = static_cast<unsigned char>((i / 7 + block.nBytes) & 0xFF);
        for (size_t b = 0; b < block.nBytes; ++b)
            ASSERT_EQ(block.pBytes[b], expected) << "block " << i;
        // Half go back at once, half after the others were reused.
        if (i % 2 == 0)
            zR_DataPool::Release(block.pBytes, block.nBytes);
    }
    std::vector<void*> reused;
    for (int i = 0; i < 5000; ++i)
        reused.push_back(zR_DataPool::Allocate(40));
    // Odd blocks were skipped above, so every block is released exactly once, with the size it was
    // allocated with.
    for (size_t i = 1; i < blocks.size(); i += 2)
        zR_DataPool::Release(blocks[i].pBytes, blocks[i].nBytes);
    for (void* pBlock : reused)
        zR_DataPool::Release(pBlock, 40);
    zR_DataPool::Release(nullptr, 16);
}

std::unique_ptr<zR_DataTable> MakeTree(int nRecords)
{
    auto root = std::make_unique<zR_DataTable>();
    for (int i = 0; i < nRecords; ++i) {
        zR_DataTable* record = root->AddTable("r" + std::to_string(i));
        record->SetInt("id", i);
        // Long enough that the string needs heap memory of its own besides the node.
        record->SetString("name", "a name longer than the small-string room " + std::to_string(i));
        record->AddArray("list")->AddFloat(static_cast<float>(i));
    }
    return root;
}

TEST(DataPool, TreesMadeOnOneThreadAreDroppedAndRemadeOnOthers)
{
    // A loader thread makes trees that the main thread drops, then the other
    // way round; the blocks change hands through the depot.
    for (int round = 0; round < 4; ++round) {
        std::vector<std::unique_ptr<zR_DataTable>> trees;
        std::thread maker([&] {
            for (int t = 0; t < 4; ++t)
                trees.push_back(MakeTree(500));
        });
        // The join must come before the first read of trees, which the maker fills without a lock.
        maker.join();
        for (const auto& tree : trees) {
            ASSERT_EQ(tree->GetSize(), 500u);
            EXPECT_EQ(tree->AtKey("r499")->AtKey("id")->GetInt(), 499);
        }
        // Destroys on this thread the nodes that the maker allocated.
        trees.clear();

        auto local = MakeTree(2000);
        std::thread dropper([&] { local.reset(); });
        dropper.join();
        EXPECT_EQ(local, nullptr);
    }
    // Builds once more after all the exchanges, to show that recycled memory still gives correct
    // contents.
    auto last = MakeTree(100);
    EXPECT_EQ(last->AtKey("r42")->AtKey("name")->GetString(), "a name longer than the small-string room 42");
}

} // namespace
