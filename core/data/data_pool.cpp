#include "core/data/data_pool.h"

#include <mutex>
#include <vector>

#include "build_settings.h"

namespace {

constexpr bool kPooled = !ZEROVA_CHECKED_HEAP;
constexpr size_t kGrain = 16;
constexpr size_t kClasses = 32; // 16 to 512 bytes: nodes, and the entry blocks of tables
constexpr size_t kBatch = 512; // blocks moved between a thread and the depot at once
constexpr size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* pNext;
};

struct FreeList {
    FreeBlock* pHead = nullptr;
    size_t nCount = 0;

    void Push(FreeBlock* pBlock)
    {
        pBlock->pNext = pHead;
        pHead = pBlock;
        ++nCount;
    }

    FreeBlock* Pop()
    {
        FreeBlock* pBlock = pHead;
        pHead = pBlock->pNext;
        --nCount;
        // The next block is wanted soon, and a freed tree's blocks lie apart.
        __builtin_prefetch(pHead, 1);
        return pBlock;
    }

    // Moves up to nMax blocks to the other list.
    void MoveTo(FreeList& other, size_t nMax)
    {
        for (size_t i = 0; i < nMax && pHead != nullptr; ++i)
            other.Push(Pop());
    }
};

// Shared by every thread; its slabs live as long as the process, since a
// block may be released during the destruction of statics.
struct Depot {
    std::mutex mutex;
    // Whole lists handed over by threads, taken back whole.
    std::vector<FreeList> chains[kClasses];
    // Single blocks of threads that have ended.
    FreeList loose[kClasses];
    std::vector<void*> slabs;
};

Depot& GetDepot()
{
    static Depot* depot = new Depot;
    return *depot;
}

// A thread's blocks. They are plain thread-local lists, alive until the
// thread ends; the hand-back below returns them to the depot when the thread
// ends, after which the thread works on the depot itself (statics destroyed
// at exit still release their nodes).
// Each class has two lists: blocks are taken from and given to the recent
// one, which holds up to a batch; when it is full it becomes the older one,
// and the older one before it goes to the depot whole.
struct ThreadLists {
    FreeList recent;
    FreeList older;
};
thread_local ThreadLists t_lists[kClasses];
thread_local bool t_handedBack = false;

struct HandBack {
    ~HandBack()
    {
        Depot& depot = GetDepot();
        std::lock_guard<std::mutex> lock(depot.mutex);
        for (size_t c = 0; c < kClasses; ++c) {
            for (FreeList* pList : {&t_lists[c].recent, &t_lists[c].older}) {
                if (pList->pHead != nullptr)
                    depot.chains[c].push_back(*pList);
                *pList = FreeList();
            }
        }
        t_handedBack = true;
    }
};

thread_local HandBack t_handBack;

// Carves a new slab into the list; the depot's lock is held.
void AddSlab(Depot& depot, FreeList& list, size_t nClass)
{
    char* slab = static_cast<char*>(::operator new(kSlabBytes));
    depot.slabs.push_back(slab);
    const size_t blockBytes = (nClass + 1) * kGrain;
    for (size_t offset = 0; offset + blockBytes <= kSlabBytes; offset += blockBytes)
        list.Push(reinterpret_cast<FreeBlock*>(slab + offset));
}

// Fills the thread's empty list of the class, from the depot or a new slab.
void Refill(FreeList& list, size_t nClass)
{
    Depot& depot = GetDepot();
    std::lock_guard<std::mutex> lock(depot.mutex);
    if (!depot.chains[nClass].empty()) {
        list = depot.chains[nClass].back();
        depot.chains[nClass].pop_back();
    } else if (depot.loose[nClass].pHead != nullptr) {
        depot.loose[nClass].MoveTo(list, kBatch);
    } else {
        AddSlab(depot, list, nClass);
    }
}

size_t ClassOf(size_t nBytes)
{
    return nBytes == 0 ? 0 : (nBytes - 1) / kGrain;
}

// The ways through Allocate and Release other than a thread's own list: kept
// apart so that the common way saves no registers and takes no lock.
__attribute__((noinline)) void* AllocateElsewhere(size_t nBytes)
{
    const size_t nClass = ClassOf(nBytes);
    if (!kPooled || nClass >= kClasses)
        return ::operator new(nBytes);
    if (t_handedBack) {
        Depot& depot = GetDepot();
        std::lock_guard<std::mutex> lock(depot.mutex);
        FreeList& loose = depot.loose[nClass];
        if (loose.pHead == nullptr && !depot.chains[nClass].empty()) {
            loose = depot.chains[nClass].back();
            depot.chains[nClass].pop_back();
        }
        if (loose.pHead == nullptr)
            AddSlab(depot, loose, nClass);
        return loose.Pop();
    }
    ThreadLists& lists = t_lists[nClass];
    if (lists.older.pHead != nullptr) {
        lists.recent = lists.older;
        lists.older = FreeList();
        return lists.recent.Pop();
    }
    // Makes sure this thread's lists go back when it ends.
    static_cast<void>(&t_handBack);
    Refill(lists.recent, nClass);
    return lists.recent.Pop();
}

__attribute__((noinline)) void ReleaseElsewhere(void* pBlock, size_t nBytes)
{
    const size_t nClass = ClassOf(nBytes);
    if (!kPooled || nClass >= kClasses) {
        ::operator delete(pBlock);
        return;
    }
    FreeBlock* pFree = static_cast<FreeBlock*>(pBlock);
    if (t_handedBack) {
        Depot& depot = GetDepot();
        std::lock_guard<std::mutex> lock(depot.mutex);
        depot.loose[nClass].Push(pFree);
        return;
    }
    ThreadLists& lists = t_lists[nClass];
    if (lists.older.pHead != nullptr) {
        Depot& depot = GetDepot();
        std::lock_guard<std::mutex> lock(depot.mutex);
        depot.chains[nClass].push_back(lists.older);
    }
    lists.older = lists.recent;
    lists.recent = FreeList();
    lists.recent.Push(pFree);
}

} // namespace

void* zR_DataPool::Allocate(size_t nBytes)
{
    const size_t nClass = ClassOf(nBytes);
    if (kPooled && nClass < kClasses && !t_handedBack) {
        FreeList& list = t_lists[nClass].recent;
        if (list.pHead != nullptr) {
            void* pBlock = list.Pop();
            // The rest of the next block too: a table's entries fill several lines.
            const char* pNext = reinterpret_cast<const char*>(list.pHead);
            for (size_t nOffset = 64; pNext != nullptr && nOffset < nBytes && nOffset < 256; nOffset += 64)
                __builtin_prefetch(pNext + nOffset, 1);
            return pBlock;
        }
    }
    return AllocateElsewhere(nBytes);
}

void zR_DataPool::Release(void* pBlock, size_t nBytes)
{
    if (pBlock == nullptr)
        return;
    const size_t nClass = ClassOf(nBytes);
    if (kPooled && nClass < kClasses && !t_handedBack) {
        FreeList& list = t_lists[nClass].recent;
        if (list.nCount < kBatch) {
            list.Push(static_cast<FreeBlock*>(pBlock));
            return;
        }
    }
    ReleaseElsewhere(pBlock, nBytes);
}
