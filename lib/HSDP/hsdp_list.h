#pragma once

#include "hlib_result.h"

#include <cstdint>
#include <new>

// Fixed-capacity singly-linked lists of the discovery engine. A list owns n
// nodes, allocated when it is built; afterwards appending and removing only
// move nodes between the element chain and the spare chain, so the engine
// allocates nothing while it runs.
namespace HSDP {

template <typename T>
class HsdpListElement {
public:
    virtual ~HsdpListElement() = default;
    HsdpListElement* next = nullptr;
    T* data = nullptr;
};

// Iterates over the element chain. The next node is remembered before the
// current one is handed out, so removing the current element while
// iterating keeps the iteration correct.
template <typename T>
class HsdpIterator {
public:
    explicit HsdpIterator(HsdpListElement<T>* node) : m_node(node), m_next(node != nullptr ? node->next : nullptr) {}
    T* operator*() const { return m_node->data; }
    HsdpIterator& operator++()
    {
        m_node = m_next;
        m_next = m_node != nullptr ? m_node->next : nullptr;
        return *this;
    }
    bool operator!=(const HsdpIterator& other) const { return m_node != other.m_node; }

private:
    HsdpListElement<T>* m_node;
    HsdpListElement<T>* m_next;
};

template <typename T>
class HsdpList {
public:
    // Empty, with every node spare.
    explicit HsdpList(std::uint32_t capacity) { build(capacity, nullptr); }
    // Full: node i points at records[i].
    HsdpList(std::uint32_t capacity, T* records) { build(capacity, records); }
    ~HsdpList() { delete[] m_nodes; }
    HsdpList(const HsdpList&) = delete;
    HsdpList& operator=(const HsdpList&) = delete;

    [[nodiscard]] std::uint32_t count() const { return m_count; }
    [[nodiscard]] std::uint32_t capacity() const { return m_capacity; }
    [[nodiscard]] T* first() const { return m_head != nullptr ? m_head->data : nullptr; }

    // Takes a spare node; false when the list is full.
    bool append(T* data)
    {
        if (m_count >= m_capacity || m_spareHead == nullptr) {
            return false;
        }
        HsdpListElement<T>* node = m_spareHead;
        m_spareHead = node->next;
        if (m_spareHead == nullptr) {
            m_spareTail = nullptr;
        }
        node->next = nullptr;
        node->data = data;
        if (m_tail != nullptr) {
            m_tail->next = node;
        } else {
            m_head = node;
        }
        m_tail = node;
        ++m_count;
        return true;
    }

    // The first element's data, removed; null when empty.
    T* removeFirst()
    {
        if (m_head == nullptr) {
            return nullptr;
        }
        T* data = m_head->data;
        unlink(nullptr, m_head);
        return data;
    }

    // 0, or 0x80000000 when no element holds data.
    HResult remove(const T* data)
    {
        HsdpListElement<T>* previous = nullptr;
        for (HsdpListElement<T>* node = m_head; node != nullptr; node = node->next) {
            if (node->data == data) {
                unlink(previous, node);
                return 0;
            }
            previous = node;
        }
        return 0x80000000u;
    }

    [[nodiscard]] bool contains(const T* data) const
    {
        for (HsdpListElement<T>* node = m_head; node != nullptr; node = node->next) {
            if (node->data == data) {
                return true;
            }
        }
        return false;
    }

    HsdpIterator<T> begin() const { return HsdpIterator<T>(m_head); }
    HsdpIterator<T> end() const { return HsdpIterator<T>(nullptr); }

private:
    void build(std::uint32_t capacity, T* records)
    {
        m_nodes = new (std::nothrow) HsdpListElement<T>[capacity];
        m_capacity = m_nodes != nullptr ? capacity : 0;
        for (std::uint32_t i = 0; i < m_capacity; ++i) {
            m_nodes[i].next = i + 1 < m_capacity ? &m_nodes[i + 1] : nullptr;
            m_nodes[i].data = records != nullptr ? &records[i] : nullptr;
        }
        HsdpListElement<T>* first = m_capacity > 0 ? &m_nodes[0] : nullptr;
        HsdpListElement<T>* last = m_capacity > 0 ? &m_nodes[m_capacity - 1] : nullptr;
        if (records != nullptr) {
            m_head = first;
            m_tail = last;
            m_count = m_capacity;
        } else {
            m_spareHead = first;
            m_spareTail = last;
        }
    }

    void unlink(HsdpListElement<T>* previous, HsdpListElement<T>* node)
    {
        if (previous != nullptr) {
            previous->next = node->next;
        } else {
            m_head = node->next;
        }
        if (m_tail == node) {
            m_tail = previous;
        }
        --m_count;
        node->next = nullptr;
        node->data = nullptr;
        if (m_spareTail != nullptr) {
            m_spareTail->next = node;
        } else {
            m_spareHead = node;
        }
        m_spareTail = node;
    }

    HsdpListElement<T>* m_nodes = nullptr;
    HsdpListElement<T>* m_head = nullptr;
    HsdpListElement<T>* m_tail = nullptr;
    HsdpListElement<T>* m_spareHead = nullptr;
    HsdpListElement<T>* m_spareTail = nullptr;
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
};

}  // namespace HSDP
