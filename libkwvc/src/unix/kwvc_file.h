// File helpers for the settings file, the identifier files and uploads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

// What tells one file from another (and from a replaced one) at a path.
struct file_identity {
    dev_t device;
    mode_t mode;
    nlink_t links;
    ino_t inode;
};

int kwvc_file_read(const char *path, char **out, uint32_t *out_length, uint64_t maximum);
int kwvc_file_write(const char *path, const void *data, size_t length);
int kwvc_file_write_atomic(const char *path, const void *data, size_t length);
int kwvc_file_identity(const char *path, file_identity *out, uint64_t *out_size);
int kwvc_file_open_stream(const char *path, const char *mode, FILE **out);

struct kwvc_mapping {
    void *data;
    size_t length;
    int fd;
};
int kwvc_file_map(const char *path, bool writable, bool shared, kwvc_mapping *out);
void kwvc_file_unmap(kwvc_mapping *mapping);
