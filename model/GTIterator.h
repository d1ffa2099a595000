#pragma once
// Walking the model's collections. A manager hands out an IteratorT that owns an iteration
// algorithm (IteratorAlgorithmT): the algorithm knows where it stands, how it moves and what
// it passes over; the iterator only holds it and forwards.
//
//     for (IteratorT<IGTTask> it = tasks.GetTasks(false); !it.IsEnd(); it.Next())
//         Use(it.GetCurrent());
//
// Algorithms read the live collection on every call (the manager's current snapshot), so
// entries added or removed during a walk shift what the following steps meet. They hold
// plain pointers: an iterator must not outlive the kernel it walks.
//
// Every concrete algorithm has a class-typed face (used among the model's managers) and an
// interface-typed face (handed to other layers); CGTInterfaceAlgT makes the second from the
// first.

#include <cstdint>
#include <memory>

enum EGTIterDirection : std::int32_t {
    GTIterBackward = -1,
    GTIterForward = 1,
};

template <class T>
class IteratorAlgorithmT {
public:
    virtual ~IteratorAlgorithmT() = default;
    virtual std::unique_ptr<IteratorAlgorithmT> Clone() const = 0;
    // One step in the walk's own direction, and one against it.
    virtual void Next() = 0;
    virtual void Prev() = 0;
    virtual bool IsEnd() const = 0;
    // Null at the end.
    virtual T* Get() const = 0;
    // Same class, same collection and same position.
    virtual bool IsEqual(const IteratorAlgorithmT& other) const = 0;
};

template <class T>
class IteratorT {
public:
    IteratorT() = default;
    explicit IteratorT(std::unique_ptr<IteratorAlgorithmT<T>> algorithm) : m_algorithm(std::move(algorithm)) {}
    IteratorT(const IteratorT& other) : m_algorithm(other.m_algorithm ? other.m_algorithm->Clone() : nullptr) {}
    IteratorT(IteratorT&&) noexcept = default;
    IteratorT& operator=(const IteratorT& other)
    {
        if (this != &other)
            m_algorithm = other.m_algorithm ? other.m_algorithm->Clone() : nullptr;
        return *this;
    }
    IteratorT& operator=(IteratorT&&) noexcept = default;
    virtual ~IteratorT() = default;

    bool IsEnd() const { return !m_algorithm || m_algorithm->IsEnd(); }
    T* GetCurrent() const { return m_algorithm && !m_algorithm->IsEnd() ? m_algorithm->Get() : nullptr; }
    void Next()
    {
        if (m_algorithm)
            m_algorithm->Next();
    }
    void Prev()
    {
        if (m_algorithm)
            m_algorithm->Prev();
    }
    // Moves on and answers the position before the move.
    IteratorT operator++(int)
    {
        IteratorT before(*this);
        Next();
        return before;
    }
    IteratorT& operator++()
    {
        Next();
        return *this;
    }
    const IteratorAlgorithmT<T>* GetAlgorithm() const { return m_algorithm.get(); }

private:
    std::unique_ptr<IteratorAlgorithmT<T>> m_algorithm;
};

// The interface-typed face of a class-typed algorithm TAlg (an IteratorAlgorithmT<C> whose
// elements convert to I*).
template <class I, class TAlg>
class CGTInterfaceAlgT final : public IteratorAlgorithmT<I> {
public:
    explicit CGTInterfaceAlgT(TAlg algorithm) : m_algorithm(std::move(algorithm)) {}
    std::unique_ptr<IteratorAlgorithmT<I>> Clone() const override { return std::make_unique<CGTInterfaceAlgT>(m_algorithm); }
    void Next() override { m_algorithm.Next(); }
    void Prev() override { m_algorithm.Prev(); }
    bool IsEnd() const override { return m_algorithm.IsEnd(); }
    I* Get() const override { return m_algorithm.Get(); }
    bool IsEqual(const IteratorAlgorithmT<I>& other) const override
    {
        const auto* same = dynamic_cast<const CGTInterfaceAlgT*>(&other);
        return same && m_algorithm.IsEqual(same->m_algorithm);
    }
    const TAlg& GetClassAlgorithm() const { return m_algorithm; }

private:
    TAlg m_algorithm;
};

// A list walk over a manager's list: TList(manager) answers the current list (indexable,
// size()), TGet(manager, entry) the element. Forward starts at index 0, backward at the last
// index; a step moves by k x direction and clamps the index to -1 .. count.
template <class C, class TManager, class TTraits>
class CGTListAlgT : public IteratorAlgorithmT<C> {
public:
    CGTListAlgT(const TManager* manager, EGTIterDirection direction)
        : m_manager(manager), m_direction(direction >= 0 ? 1 : -1)
    {
        m_index = m_direction > 0 ? 0 : Count() - 1;
    }
    std::unique_ptr<IteratorAlgorithmT<C>> Clone() const override { return std::make_unique<CGTListAlgT>(*this); }
    void Next() override { Step(1); }
    void Prev() override { Step(-1); }
    bool IsEnd() const override { return m_index < 0 || m_index >= Count(); }
    C* Get() const override
    {
        if (IsEnd())
            return nullptr;
        return TTraits::Element(m_manager, static_cast<std::size_t>(m_index));
    }
    bool IsEqual(const IteratorAlgorithmT<C>& other) const override
    {
        const auto* same = dynamic_cast<const CGTListAlgT*>(&other);
        return same && same->m_manager == m_manager && same->m_index == m_index;
    }
    void Step(std::int32_t k)
    {
        const std::int64_t count = Count();
        std::int64_t index = static_cast<std::int64_t>(m_index) + static_cast<std::int64_t>(k) * m_direction;
        if (index >= count)
            index = count;
        if (index < 0)
            index = -1;
        m_index = static_cast<std::int32_t>(index);
    }
    std::int32_t GetIndex() const { return m_index; }
    std::int32_t GetDirection() const { return m_direction; }
    const TManager* GetManager() const { return m_manager; }

private:
    std::int32_t Count() const { return m_manager ? static_cast<std::int32_t>(TTraits::Count(m_manager)) : 0; }

    const TManager* m_manager;
    std::int32_t m_index = -1;
    std::int32_t m_direction;
};
