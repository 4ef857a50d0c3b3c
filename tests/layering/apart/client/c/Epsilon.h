#pragma once

// Defined in the folder beside this one, where a unit of the same name stands.
namespace Epsilon {
int Value();
}
