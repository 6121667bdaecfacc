#pragma once

// What a security fix covers; one case, everything.
enum class SecurityFixScope { all };
