import { readdirSync } from "node:fs";
import js from "@eslint/js";
import importX, { createNodeResolver } from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

// The interface's layering. Features live in interface/<area>/<feature>/; they import the core
// and never each other. The core imports no feature, except its composition root: the list of
// holders and the route table (the entry, interface/main.tsx, sits outside the core).
const AREAS = ["board", "collab", "forms", "org"];
const COMPOSITION_ROOT = ["interface/core/AppProviders.tsx", "interface/core/routes/AppRoutes.tsx"];

function featuresOf(area) {
  try {
    return readdirSync(`interface/${area}`, { withFileTypes: true })
      .filter((entry) => entry.isDirectory())
      .map((entry) => entry.name);
  } catch {
    return [];
  }
}

const featureZones = AREAS.flatMap((area) =>
  featuresOf(area).flatMap((feature) =>
    AREAS.map((from) => ({
      target: `./interface/${area}/${feature}`,
      from: `./interface/${from}`,
      except: from === area ? [`./${feature}`] : [],
      message: "A feature imports the core, never another feature; move what both need to core.",
    })),
  ),
);

const coreZone = {
  target: "./interface/core",
  from: AREAS.map((area) => `./interface/${area}`),
  message:
    "Only the composition root (AppProviders, AppRoutes) imports features; take the feature's part through a slot.",
};

export default tseslint.config(
  { ignores: ["build/**", "node_modules/**", "assets/public/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["interface/**/*.{ts,tsx}", "e2e-support/**/*.ts"],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "warn",
      "@typescript-eslint/no-explicit-any": "error",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_" }],
    },
  },
  {
    files: ["interface/**/*.{ts,tsx}"],
    ignores: ["**/*.test.{ts,tsx}", "interface/e2e/**"],
    rules: {
      // Keys come from their family's factory, so an id cannot enter one as a number here and
      // as text there.
      "no-restricted-syntax": [
        "error",
        {
          selector: "Property[key.name='queryKey'] > ArrayExpression",
          message: "Build the query key with its family's key factory (core/query/keys.ts).",
        },
      ],
    },
  },
  {
    files: ["interface/**/*.{ts,tsx}"],
    ignores: [...COMPOSITION_ROOT, "interface/e2e/**"],
    plugins: { "import-x": importX },
    settings: {
      "import-x/resolver-next": [createNodeResolver({ extensions: [".ts", ".tsx", ".js", ".json"] })],
    },
    rules: {
      "import-x/no-restricted-paths": ["error", { zones: [coreZone, ...featureZones] }],
    },
  },
);
