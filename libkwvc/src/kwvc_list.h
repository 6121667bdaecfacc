// Intrusive doubly linked lists: the library's records sit in several queues
// over their life and must leave any of them in constant time.
#pragma once

#include <cstddef>

struct kwvc_list {
    kwvc_list *prev;
    kwvc_list *next;
};

inline void kwvc_list_init(kwvc_list *head) { head->prev = head->next = head; }
inline bool kwvc_list_empty(const kwvc_list *head) { return head->next == head; }
inline bool kwvc_list_linked(const kwvc_list *node) { return node->next != node && node->next != nullptr; }

inline void kwvc_list_insert(kwvc_list *node, kwvc_list *prev, kwvc_list *next)
{
    node->prev = prev;
    node->next = next;
    prev->next = node;
    next->prev = node;
}

inline void kwvc_list_add_tail(kwvc_list *head, kwvc_list *node) { kwvc_list_insert(node, head->prev, head); }
inline void kwvc_list_add_head(kwvc_list *head, kwvc_list *node) { kwvc_list_insert(node, head, head->next); }

// Leaves the node pointing at itself so that a second removal is harmless.
inline void kwvc_list_del(kwvc_list *node)
{
    if (node->next == nullptr || node->next == node)
        return;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    kwvc_list_init(node);
}

inline kwvc_list *kwvc_list_pop_head(kwvc_list *head)
{
    if (kwvc_list_empty(head))
        return nullptr;
    kwvc_list *node = head->next;
    kwvc_list_del(node);
    return node;
}

// Moves every node of `from` to the tail of `to`, leaving `from` empty.
inline void kwvc_list_splice_tail(kwvc_list *to, kwvc_list *from)
{
    if (kwvc_list_empty(from))
        return;
    kwvc_list *first = from->next, *last = from->prev;
    first->prev = to->prev;
    to->prev->next = first;
    last->next = to;
    to->prev = last;
    kwvc_list_init(from);
}

#define KWVC_CONTAINER_OF(ptr, type, member) \
    reinterpret_cast<type *>(reinterpret_cast<char *>(ptr) - offsetof(type, member))
