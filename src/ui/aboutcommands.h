#pragma once

// Placeholder: the about and help commands are written here.
