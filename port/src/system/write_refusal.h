#pragma once
// Why the system refused a new file in a folder, in the kinds a player acts on in
// different ways: a full disk (also one with no room left for another file), a used-up
// quota, a read-only disk, a permission. No state.

enum class WriteRefusal { disk_full, quota, read_only_disk, permission, other };

WriteRefusal write_refusal_of(int error_number);
